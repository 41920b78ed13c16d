#!/usr/bin/env python3
"""Times cue2raw of CHD images against `chdman extractcd` of the same CHD
(what a user runs today before converting), in alternating pairs, each pair
pinned to the same CPUs (one per worker thread and one for the copy), for 1,
2, 4, 8 and all worker threads
(SORVELA_THREADS). Prints per CHD and thread count the median wall times and
their ratio, Sorvela's CPU time, its MB/s of BIN per CPU second and per
wall second, and its peak resident memory.

usage: chd_pairs.py BINARY WORK_DIR PAIRS CHD...
"""
import os
import statistics
import subprocess
import sys

from pairs import remove, run


def thread_counts():
    cores = os.cpu_count() or 1
    return [t for t in (1, 2, 4, 8) if t < cores] + [cores]


def pinned(threads, argv):
    """On the CPUs of the worker threads and one more, that of the copy."""
    cpus = min(threads + 1, os.cpu_count() or 1)
    return ["taskset", "-c", f"0-{cpus - 1}"] + argv


def bin_bytes(work, chd):
    """The size of the BIN that chdman extractcd writes from `chd`."""
    cue = os.path.join(work, "sizing.cue")
    subprocess.run(["chdman", "extractcd", "-f", "-i", chd, "-o", cue], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    size = os.path.getsize(os.path.join(work, "sizing.bin"))
    remove([cue, os.path.join(work, "sizing.bin")])
    return size


def bench(binary, work, chd, threads, pairs, size):
    extract = pinned(threads, ["chdman", "extractcd", "-f", "-i", chd, "-o", "out.cue"])
    convert = pinned(threads, [binary, "-cue2raw", chd, "out"])
    outputs = [os.path.join(work, name) for name in ("out.cue", "out.bin", "out01.raw", "out.raw")]
    os.environ["SORVELA_THREADS"] = str(threads)
    chdman_walls, walls, ratios, cpus, peak = [], [], [], [], 0
    for pair in range(pairs):
        order = ("chdman", "sorvela") if pair % 2 == 0 else ("sorvela", "chdman")
        results = {}
        for which in order:
            remove(outputs)
            results[which] = run(extract if which == "chdman" else convert, os.devnull, work)
        c_wall = results["chdman"][0]
        s_wall, s_user, s_sys, s_rss = results["sorvela"]
        chdman_walls.append(c_wall)
        walls.append(s_wall)
        ratios.append(s_wall / c_wall)
        cpus.append(s_user + s_sys)
        peak = max(peak, s_rss)
    remove(outputs)
    cpu, wall = statistics.median(cpus), statistics.median(walls)
    print(f"{os.path.basename(chd):<18} {threads:>7} {statistics.median(chdman_walls):>9.2f} {wall:>9.2f} "
          f"{statistics.median(ratios):>6.2f} {cpu:>8.2f} {size / 1e6 / cpu:>9.1f} {size / 1e6 / wall:>9.1f} "
          f"{peak / 1024:>8.1f}", flush=True)


def main():
    binary, work, pairs, chds = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
    print(f"{pairs} pairs per row; ratio = Sorvela's wall time over chdman extractcd's (median of the pairs)")
    print(f"{'CHD':<18} {'threads':>7} {'chdman s':>9} {'wall s':>9} {'ratio':>6} {'cpu s':>8} "
          f"{'MB/cpu-s':>9} {'MB/s':>9} {'RSS MiB':>8}")
    for chd in chds:
        size = bin_bytes(work, chd)
        for threads in thread_counts():
            bench(binary, work, chd, threads, pairs, size)


if __name__ == "__main__":
    main()
