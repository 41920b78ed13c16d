#!/usr/bin/env bash
# Times -cue2mpg of the 700 MB bench image, and of its CHD, in the web build
# in headless chromium against the native program, on the same number of
# threads; prints both wall times, their ratio, and the peak memory of
# chromium's processes beyond the outputs (see web_pairs.py). A benchmark to run on a quiet
# machine.
#
# usage: bench/web.sh [RUNS] [THREADS]
#   BENCH_DIR  tmpfs folder for inputs and outputs (default /dev/shm/sorvela-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
threads=${2:-4}
work=${BENCH_DIR:-/dev/shm/sorvela-bench}

cmake --preset default >/dev/null && cmake --build --preset default >/dev/null
cmake --workflow --preset web >/dev/null
mkdir -p "$work"
cd "$work"
[ -f image.raw ] || python3 "$root/bench/make_image.py" image.raw 300000
cat > web-disc.cue <<CUE
FILE "image.raw" BINARY
  TRACK 01 MODE2/2352
    INDEX 01 00:00:00
  TRACK 02 MODE2/2352
    INDEX 01 00:02:00
CUE
[ -f web-disc.chd ] || chdman createcd -i web-disc.cue -o web-disc.chd >/dev/null 2>&1

echo "$(nproc) cores; $(uname -sr); $(chromium --version 2>/dev/null); $threads threads"
python3 "$root/bench/web_pairs.py" "$root/build/default/sorvela" "$root/build/web/site" "$work" "$runs" "$threads"
