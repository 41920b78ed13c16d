#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS seconds,
# starting from the committed seed corpus. New inputs go to build/fuzz/corpus;
# crashes to build/fuzz/crashes (keep each as a regression case in
# tests/fuzz/corpus/<target>/).
#
# usage: [TARGETS="target ..."] tests/fuzz/run.sh SECONDS
set -euo pipefail
seconds=${1:?usage: tests/fuzz/run.sh SECONDS}
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || {
  apt-get update -qq && apt-get install -y -qq clang-14 libclang-rt-14-dev >/dev/null
}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

for target in ${TARGETS:-cue_sheet_fuzz multi_file_cue_fuzz command_line_fuzz conversion_fuzz nero_image_fuzz clonecd_image_fuzz data_track_fuzz alcohol_image_fuzz discjuggler_image_fuzz toc_image_fuzz cue_utf16_fuzz chd_container_fuzz chd_cdlz_fuzz chd_cdzl_fuzz chd_cdfl_fuzz chd_cdzs_fuzz chd_huff_fuzz chd_flac_fuzz}; do
  corpus=build/fuzz/corpus/$target
  crashes=build/fuzz/crashes/$target
  mkdir -p "$corpus" "$crashes"
  dictionary=()
  [[ -f tests/fuzz/$target.dict ]] && dictionary=(-dict="tests/fuzz/$target.dict")
  echo "== $target for $seconds s"
  "build/fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${dictionary[@]}" \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "tests/fuzz/corpus/$target" 2>&1 |
    grep -E '^(#[0-9]+ +DONE|stat::|==[0-9]+==ERROR|SUMMARY|artifact_prefix)|cov:' | tail -8
done
