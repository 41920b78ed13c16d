#!/usr/bin/env python3
"""Runs each conversion and `cat` of the same input in alternating pairs and
prints, per conversion, the median of the pair-by-pair ratios of wall time
and of CPU time (user + sys), the medians of the conversion's own user and
sys time, and its peak resident memory.

usage: pairs.py BINARY WORK_DIR DISK_DIR PAIRS
Run it pinned to one CPU (bench/run.sh does, with taskset); the children
inherit the pinning.
"""
import os
import statistics
import subprocess
import sys
import time


SEARCH_FILLERS = ["mixed", "zeros", "noise", "ones", "ba-rich"]


def run(argv, stdout_path, cwd):
    """Wall seconds, user seconds, sys seconds and peak RSS (KiB) of one run.

    GNU time runs the program: the peak it reports is the program's own (a
    child spawned straight from Python would inherit Python's peak), and the
    times that wait4 returns include its waited-for child."""
    rss_file = os.path.join(cwd, "rss.txt")
    argv = ["/usr/bin/time", "-f", "%M", "-o", rss_file] + argv
    with open(stdout_path, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdout=out, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, cwd=cwd)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)} ended with status {child.returncode}")
    with open(rss_file) as f:
        peak = int(f.read().split()[-1])
    os.remove(rss_file)
    return wall, usage.ru_utime, usage.ru_stime, peak


def remove(paths):
    for path in paths:
        try:
            os.remove(path)
        except FileNotFoundError:
            pass


def bench(name, work, conversion, inputs, output, pairs):
    cat_out = os.path.join(work, "out.cat")
    conv_out = os.path.join(work, output)
    cat = ["cat"] + inputs
    wall_ratios, cpu_ratios, users, systems, peak = [], [], [], [], 0
    for pair in range(pairs):
        order = ("cat", "conv") if pair % 2 == 0 else ("conv", "cat")
        results = {}
        for which in order:
            remove([cat_out, conv_out])
            if which == "cat":
                results[which] = run(cat, cat_out, work)
            else:
                results[which] = run(conversion, os.devnull, work)
        c_wall, c_user, c_sys, _ = results["cat"]
        s_wall, s_user, s_sys, s_rss = results["conv"]
        wall_ratios.append(s_wall / c_wall)
        cpu_ratios.append((s_user + s_sys) / max(c_user + c_sys, 1e-6))
        users.append(s_user)
        systems.append(s_sys)
        peak = max(peak, s_rss)
    remove([cat_out, conv_out])
    print(f"{name:<26} {statistics.median(wall_ratios):>6.2f} {statistics.median(cpu_ratios):>6.2f} "
          f"{statistics.median(users):>8.3f} {statistics.median(systems):>8.3f} {peak / 1024:>8.1f}", flush=True)


def reads_multi_file_sheets(binary, work, args, second_file):
    """Whether the binary converts the track of the sheet's second FILE whole."""
    out = os.path.join(work, "out.mpg")
    status = subprocess.run([binary] + args, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    size = os.path.getsize(out) if os.path.exists(out) else -1
    remove([out])
    return status == 0 and size == os.path.getsize(second_file) // 2352 * 2324


def main():
    binary, work, disk, pairs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    image = os.path.join(work, "image.raw")
    print(f"{pairs} pairs per row; ratios are the conversion over cat of the same input (median of the pairs)")
    print(f"{'conversion':<26} {'wall':>6} {'cpu':>6} {'user s':>8} {'sys s':>8} {'RSS MiB':>8}")
    rows = [
        ("raw2mpg", ["-raw2mpg", "image.raw", "out.mpg"], [image], "out.mpg"),
        ("raw2mpg -fix", ["-raw2mpg", "-fix", "image.raw", "out.mpg"], [image], "out.mpg"),
        ("cue2mpg", ["-cue2mpg", "disc.cue", "out.mpg"], [image], "out.mpg"),
        ("cue2mpg multi-file sheet", ["-cue2mpg", "split.cue", "out.mpg"],
         [os.path.join(work, "a.raw"), os.path.join(work, "b.raw")], "out.mpg"),
        ("dat2mpg", ["-dat2mpg", "movie.dat", "out.mpg"], [os.path.join(work, "movie.dat")], "out.mpg"),
        ("mpg2mpg", ["-mpg2mpg", "movie.mpg", "out.mpg"], [os.path.join(work, "movie.mpg")], "out.mpg"),
        ("mpg2dat", ["-mpg2dat", "movie.mpg", "out.dat"], [os.path.join(work, "movie.mpg")], "out.dat"),
        ("cue2raw", ["-cue2raw", "disc.cue", "out.raw"], [image], "out.raw"),
        ("cue2dat", ["-cue2dat", "disc.cue", "out.dat"], [image], "out.dat"),
        ("raw2dat", ["-raw2dat", "image.raw", "out.dat"], [image], "out.dat"),
        ("raw2mpg, input on disk", ["-raw2mpg", os.path.join(disk, "image.raw"), "out.mpg"],
         [os.path.join(disk, "image.raw")], "out.mpg"),
        ("raw2dat, input on disk", ["-raw2dat", os.path.join(disk, "image.raw"), "out.dat"],
         [os.path.join(disk, "image.raw")], "out.dat"),
    ]
    # The search alone: the stream lies in the last 1,000 sectors, behind
    # filler that the search crosses (see make_image.py).
    for filler in SEARCH_FILLERS:
        image = os.path.join(work, f"search-{filler}.raw")
        rows.append((f"search: {filler}", ["-raw2mpg", image, "out.mpg"], [image], "out.mpg"))
    for name, args, inputs, output in rows:
        if name.startswith("cue2mpg multi") and not reads_multi_file_sheets(binary, work, args, inputs[1]):
            print(f"{name:<26} skipped: this binary does not read a sheet with several FILE lines", flush=True)
            continue
        bench(name, work, [binary] + args, inputs, output, pairs)


if __name__ == "__main__":
    main()
