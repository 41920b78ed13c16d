#!/usr/bin/env bash
# Times each conversion of a synthetic 700 MB image against `cat` copying the
# same input, in alternating pairs pinned to one CPU, and reports the median
# of the pair-by-pair ratios of wall and CPU time with the peak memory.
# Inputs and outputs lie on tmpfs (so the disk does not time the run), apart
# from one row whose input lies on the disk, a second file system. The rows
# of the search alone convert images whose stream lies behind 299,000 sectors
# of zeros, noise, 01 bytes, BA-rich bytes, or half zeros and half noise.
#
# usage: bench/run.sh [PAIRS] [BINARY]
#   BENCH_DIR   tmpfs folder for inputs and outputs (default /dev/shm/sorvela-bench)
#   BENCH_DISK  disk folder for the second file system's input (default build/bench)
#   BENCH_CPU   the CPU to pin to (default 1)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pairs=${1:-15}
bin=${2:-}
work=${BENCH_DIR:-/dev/shm/sorvela-bench}
disk=${BENCH_DISK:-$root/build/bench}
cpu=${BENCH_CPU:-1}

if [ -z "$bin" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default >/dev/null
  bin=$root/build/default/sorvela
fi
bin=$(realpath "$bin")
mkdir -p "$work" "$disk"
cd "$work"

# 300,000 sectors: 705,600,000 bytes; track 2 from sector 150 to the end.
[ -f image.raw ] || python3 "$root/bench/make_image.py" image.raw 300000
# The images of the search rows: 299,000 sectors of filler, then the stream.
for filler in mixed zeros noise ones ba-rich; do
  [ -f "search-$filler.raw" ] || python3 "$root/bench/make_image.py" "search-$filler.raw" 300000 "$filler"
done
[ -f "$disk/image.raw" ] || cp image.raw "$disk/image.raw"
[ -f movie.mpg ] || "$bin" -raw2mpg image.raw movie.mpg >/dev/null
[ -f movie.dat ] || "$bin" -raw2dat image.raw movie.dat >/dev/null
cat > disc.cue <<'CUE'
FILE "image.raw" BINARY
  TRACK 01 MODE2/2352
    INDEX 01 00:00:00
  TRACK 02 MODE2/2352
    INDEX 01 00:02:00
CUE
# The same image as one BIN file per track.
[ -f a.raw ] || head -c $((150 * 2352)) image.raw > a.raw
[ -f b.raw ] || tail -c +$((150 * 2352 + 1)) image.raw > b.raw
cat > split.cue <<'CUE'
FILE "a.raw" BINARY
  TRACK 01 MODE2/2352
    INDEX 01 00:00:00
FILE "b.raw" BINARY
  TRACK 02 MODE2/2352
    INDEX 01 00:00:00
CUE

echo "binary: $bin; pinned to CPU $cpu; $(uname -sr); $(cat --version | head -1)"
taskset -c "$cpu" python3 "$root/bench/pairs.py" "$bin" "$work" "$disk" "$pairs"
