#!/usr/bin/env bash
# Times cue2mpg of the 700 MB bench image read from the simulated CD drive
# (tests/drive, no delay) against cue2mpg of the image's own CUE sheet, in
# alternating pairs pinned to the same two CPUs (the copy and the drive's
# reading thread); prints the median wall and CPU ratios and the drive run's
# peak memory (see drive_pairs.py). A benchmark to run on a quiet machine.
#
# usage: bench/drive.sh [PAIRS] [BUILD_DIR]
#   BENCH_DIR  tmpfs folder for inputs and outputs (default /dev/shm/sorvela-bench)
#   BUILD_DIR  a build with the tests (default build/default), which holds
#              sorvela and the simulated drive's library
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pairs=${1:-5}
build=${2:-}
work=${BENCH_DIR:-/dev/shm/sorvela-bench}

if [ -z "$build" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default >/dev/null
  build=$root/build/default
fi
build=$(realpath "$build")
mkdir -p "$work"
cd "$work"

[ -f image.raw ] || python3 "$root/bench/make_image.py" image.raw 300000
cat > drive-disc.cue <<CUE
FILE "image.raw" BINARY
  TRACK 01 MODE2/2352
    INDEX 01 00:00:00
  TRACK 02 MODE2/2352
    INDEX 01 00:02:00
CUE
: > sr0

echo "build: $build; $(nproc) cores; $(uname -sr)"
PYTHONPATH="$root/bench" python3 "$root/bench/drive_pairs.py" "$build" "$work" "$pairs"
