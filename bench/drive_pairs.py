#!/usr/bin/env python3
"""Times cue2mpg of a disc read from the simulated drive against cue2mpg of
the same disc's CUE sheet and image, in alternating pairs pinned to the same
two CPUs. Prints the median ratios (drive / image) of wall and CPU time,
both median wall times, and the drive run's peak resident memory.

usage: drive_pairs.py BUILD_DIR WORK_DIR PAIRS
"""
import os
import statistics
import sys

from pairs import remove, run


def main():
    build, work, pairs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    binary = os.path.join(build, "sorvela")
    library = os.path.join(build, "tests", "drive", "libsorvela_sim_drive.so")
    drive = os.path.join(work, "sr0")
    pin = ["taskset", "-c", "0-1"]
    image_run = pin + [binary, "-cue2mpg", "drive-disc.cue", "out"]
    drive_run = pin + ["env", f"LD_PRELOAD={library}", f"SIMDRIVE_PATH={drive}",
                       f"SIMDRIVE_CUE={os.path.join(work, 'drive-disc.cue')}", binary, "-cue2mpg", drive, "out"]
    outputs = [os.path.join(work, name) for name in ("out01.mpg", "out02.mpg", "out.mpg")]
    walls, cpus, image_walls, drive_walls, peak = [], [], [], [], 0
    for pair in range(pairs):
        order = ("image", "drive") if pair % 2 == 0 else ("drive", "image")
        results = {}
        for which in order:
            remove(outputs)
            results[which] = run(image_run if which == "image" else drive_run, os.devnull, work)
        i_wall, i_user, i_sys, _ = results["image"]
        d_wall, d_user, d_sys, d_rss = results["drive"]
        walls.append(d_wall / i_wall)
        cpus.append((d_user + d_sys) / max(i_user + i_sys, 1e-6))
        image_walls.append(i_wall)
        drive_walls.append(d_wall)
        peak = max(peak, d_rss)
    remove(outputs)
    print(f"{'':<12} {'wall x':>7} {'cpu x':>7} {'image s':>8} {'drive s':>8} {'drive MiB':>10}")
    print(f"{'cue2mpg':<12} {statistics.median(walls):>7.3f} {statistics.median(cpus):>7.3f} "
          f"{statistics.median(image_walls):>8.3f} {statistics.median(drive_walls):>8.3f} {peak / 1024:>10.1f}")


if __name__ == "__main__":
    main()
