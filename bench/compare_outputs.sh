#!/usr/bin/env bash
# Runs every conversion (with and without -fix, -nobumper and -track0) with
# two builds of the program and compares the sha256 of every output file, the
# exit status and the console text (time estimates masked). For checking that
# a change to how bytes move leaves every byte as it was.
#
# usage: bench/compare_outputs.sh REFERENCE_BINARY [BINARY]
#   Inputs: the sample disc, and the benchmark image of bench/run.sh when
#   BENCH_DIR (default /dev/shm/sorvela-bench) holds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reference=$(realpath "$1")
binary=$(realpath "${2:-$root/build/default/sorvela}")
bench=${BENCH_DIR:-/dev/shm/sorvela-bench}
work=$(mktemp -d "${TMPDIR:-/tmp}/sorvela-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Input sets: the sample disc with the files made from it, and the bench image.
make_sample_inputs() {
  local dir=$1
  mkdir -p "$dir"
  cp "$root"/examples/vcd/{sample.bin,sample.cue,pal.mpg,ntsc.mpg} "$dir"
  (
    cd "$dir"
    "$reference" -cue2raw -track2 sample.cue track >/dev/null
    "$reference" -cue2dat -track2 sample.cue track >/dev/null
    python3 - <<'PY'
raw = open("sample.bin", "rb").read()
sectors = [raw[i:i + 2352] for i in range(0, len(raw), 2352)]
open("short.bin", "wb").write(b"".join(s[16:] for s in sectors))
open("image.cif", "wb").write(b"".join(s[16:2348] for s in sectors))
sheet = open("sample.cue").read().replace("sample.bin", "short.bin").replace("MODE2/2352", "MODE2/2336")
open("short.cue", "w").write(sheet)
# A bumper: ten packs of one stream and its end code, then the other stream.
ntsc, pal = open("ntsc.mpg", "rb").read(), open("pal.mpg", "rb").read()
open("cdi.mpg", "wb").write(ntsc[:10 * 2324] + b"\x00\x00\x01\xb9" + pal + b"\x44" * 1000)
PY
  )
}

cases_for() {
  local cue=$1 raw=$2 dat=$3 mpg=$4 cif=$5
  for switches in "" "-fix" "-nobumper" "-fix -nobumper"; do
    for mode in cue2raw cue2dat cue2mpg; do
      echo "-$mode $switches $cue out"
      echo "-$mode $switches -track0 $cue out"
    done
    echo "-raw2mpg $switches $raw out"
    echo "-raw2dat $switches $raw out"
    echo "-dat2mpg $switches $dat out"
    echo "-mpg2mpg $switches $mpg out"
    echo "-mpg2dat $switches $mpg out"
    [ -n "$cif" ] && echo "-cif2mpg $switches $cif out"
  done
}

failures=0
compare() {
  local set=$1 dir=$2 args=$3
  local a=$work/a b=$work/b
  rm -rf "$a" "$b" && mkdir "$a" "$b"
  ln -s "$dir"/* "$a"/ && ln -s "$dir"/* "$b"/
  # shellcheck disable=SC2086
  local sa=0 sb=0
  (cd "$a" && "$reference" $args >stdout) || sa=$?
  (cd "$b" && "$binary" $args >stdout) || sb=$?
  local mask='s/\[[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\]/[time]/g'
  local ha hb
  ha=$(cd "$a" && sed -i -e "$mask" stdout && find . -type f -newer "$dir" -print0 | sort -z | xargs -0 sha256sum)
  hb=$(cd "$b" && sed -i -e "$mask" stdout && find . -type f -newer "$dir" -print0 | sort -z | xargs -0 sha256sum)
  if [ "$sa" != "$sb" ] || [ "$ha" != "$hb" ]; then
    echo "DIFFERENT ($set): $args (status $sa / $sb)"
    diff <(echo "$ha") <(echo "$hb") || true
    failures=$((failures + 1))
  else
    echo "same ($set, status $sa, $(echo "$hb" | wc -l) files): $args"
  fi
}

sample=$work/sample
make_sample_inputs "$sample"
touch -d '1 hour ago' "$sample"/* "$sample"
while read -r args; do compare sample "$sample" "$args"; done < <(
  cases_for sample.cue track.raw track.dat pal.mpg image.cif
  cases_for short.cue track.raw track.dat cdi.mpg ""
  echo "-raw2dat -r2336 short.bin out"
)
if [ -f "$bench/image.raw" ] && [ -f "$bench/movie.mpg" ] && [ -f "$bench/movie.dat" ]; then
  big=$work/big
  mkdir -p "$big"
  ln -s "$bench"/{image.raw,movie.mpg,movie.dat,disc.cue} "$big"/
  touch -h -d '1 hour ago' "$big"/* "$big"
  while read -r args; do compare bench "$big" "$args"; done < <(cases_for disc.cue image.raw movie.dat movie.mpg "")
fi
echo "$failures difference(s)"
[ "$failures" -eq 0 ]
