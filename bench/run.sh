#!/usr/bin/env bash
# Times conversions of a synthetic 700 MB image against dd bs=1M copying the
# same input to the same disk, and reports each as a ratio to dd (median of
# RUNS runs) with the conversion's peak memory.
#
# usage: bench/run.sh [RUNS]      (files go to $BENCH_DIR, default build/bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
work=${BENCH_DIR:-$root/build/bench}

cmake --preset default >/dev/null
cmake --build --preset default >/dev/null
bin=$root/build/default/sorvela
mkdir -p "$work"
cd "$work"

# 300,000 sectors: 705,600,000 bytes.
[ -f image.raw ] || python3 "$root/bench/make_image.py" image.raw 300000
[ -f movie.mpg ] || "$bin" -raw2mpg image.raw movie.mpg >/dev/null
[ -f movie.dat ] || "$bin" -raw2dat image.raw movie.dat >/dev/null
cat > disc.cue <<'CUE'
FILE "image.raw" BINARY
  TRACK 01 MODE2/2352
    INDEX 01 00:00:00
  TRACK 02 MODE2/2352
    INDEX 01 00:02:00
CUE
# The same disc as one image file per track.
[ -f track2.raw ] || {
  dd if=image.raw of=track1.raw bs=2352 count=150 status=none
  dd if=image.raw of=track2.raw bs=2352 skip=150 status=none
}
cat > split.cue <<'CUE'
FILE "track1.raw" BINARY
  TRACK 01 MODE2/2352
    INDEX 01 00:00:00
FILE "track2.raw" BINARY
  TRACK 02 MODE2/2352
    INDEX 01 00:00:00
CUE

# Prints "seconds peak-KiB" of one run, with the disk settled before it.
timed() {
  rm -f out.*
  sync
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o time.txt "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }') $(cat time.txt)"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf "%-18s %10s %10s %8s %12s\n" conversion "dd (s)" "sorvela (s)" ratio "peak memory"
bench() {
  local name=$1 input=$2 output=$3
  shift 3
  local dd_times="" our_times="" peak=0
  for _ in $(seq "$runs"); do
    read -r seconds _ < <(timed dd if="$input" of=out.dd bs=1M status=none)
    dd_times+="$seconds"$'\n'
    read -r seconds kib < <(timed "$bin" "$@" "$output")
    our_times+="$seconds"$'\n'
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  local dd_median our_median
  dd_median=$(printf "%s" "$dd_times" | median)
  our_median=$(printf "%s" "$our_times" | median)
  printf "%-18s %10s %10s %8s %9s KiB\n" "$name" "$dd_median" "$our_median" \
    "$(awk -v a="$our_median" -v b="$dd_median" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" "$peak"
}

bench raw2mpg image.raw out.mpg -raw2mpg image.raw
bench raw2dat image.raw out.dat -raw2dat image.raw
bench mpg2dat movie.mpg out.dat -mpg2dat movie.mpg
bench dat2mpg movie.dat out.mpg -dat2mpg movie.dat
bench cue2mpg image.raw out.mpg -cue2mpg disc.cue
bench "cue2mpg per-track" track2.raw out.mpg -cue2mpg split.cue
bench cue2raw image.raw out.raw -cue2raw disc.cue
bench "raw2mpg -fix" image.raw out.mpg -raw2mpg -fix image.raw
rm -f out.* time.txt
