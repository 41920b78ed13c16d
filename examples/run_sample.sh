#!/usr/bin/env bash
# Builds sorvela and takes the two movies out of the sample Video CD image.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default
mkdir -p build/sample
cd build/sample
# Progress lines end in a carriage return; on a terminal each overwrites the last.
"$root/build/default/sorvela" -cue2mpg "$root/examples/vcd/sample.cue" movie
ls -l movie*.mpg
