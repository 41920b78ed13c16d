#!/usr/bin/env bash
# Times cue2raw of the 700 MB bench image as CHD images (chdman's default
# codecs, -c cdzl, -c cdlz and -c cdfl) against `chdman extractcd` of the
# same CHD, in alternating pairs pinned to the same CPUs, for 1, 2, 4, 8 and
# all worker threads; prints the medians, MB/s per CPU second and the peak
# memory (see chd_pairs.py). A benchmark to run on a quiet machine: every
# figure depends on what else runs.
#
# usage: bench/chd.sh [PAIRS] [BINARY]
#   BENCH_DIR  tmpfs folder for inputs and outputs (default /dev/shm/sorvela-bench)
#   BENCH_CHD_IMAGE  the image to make the CHDs of (default: bench/run.sh's
#              image.raw, made here when missing)
#   BENCH_CHD_CODECS  the codec lists (default "default cdzl cdlz cdfl")
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pairs=${1:-3}
bin=${2:-}
work=${BENCH_DIR:-/dev/shm/sorvela-bench}

if [ -z "$bin" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default >/dev/null
  bin=$root/build/default/sorvela
fi
bin=$(realpath "$bin")
mkdir -p "$work"
cd "$work"

image=${BENCH_CHD_IMAGE:-image.raw}
[ -f "$image" ] || python3 "$root/bench/make_image.py" "$image" 300000
cat > chd-disc.cue <<CUE
FILE "$image" BINARY
  TRACK 01 MODE2/2352
    INDEX 01 00:00:00
  TRACK 02 MODE2/2352
    INDEX 01 00:02:00
CUE
chds=()
for codecs in ${BENCH_CHD_CODECS:-default cdzl cdlz cdfl}; do
  chd=$(basename "$image" .raw)-$codecs.chd
  options=()
  [ "$codecs" = default ] || options=(-c "$codecs")
  [ -f "$chd" ] || chdman createcd -i chd-disc.cue -o "$chd" "${options[@]}" >/dev/null 2>&1
  chds+=("$chd")
done

echo "binary: $bin; $(nproc) cores; $(uname -sr); $(chdman 2>&1 | head -1)"
PYTHONPATH="$root/bench" python3 "$root/bench/chd_pairs.py" "$bin" "$work" "$pairs" "${chds[@]}"
