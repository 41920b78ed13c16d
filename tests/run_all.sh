#!/usr/bin/env bash
# Builds the program and runs every test: in the optimised build, under
# AddressSanitizer + UndefinedBehaviorSanitizer, and for Windows (the
# cross-built sorvela.exe and its unit tests run through wine; the
# end-to-end tests of the optimised build run against that sorvela.exe).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/bootstrap.sh --media --windows
for preset in default sanitize; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== windows"
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows
ctest --preset windows-e2e
