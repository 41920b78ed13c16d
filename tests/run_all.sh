#!/usr/bin/env bash
# Builds the program and runs every test: in the optimised build, under
# AddressSanitizer + UndefinedBehaviorSanitizer, and for Windows (the
# cross-built sorvela.exe and its unit tests run through wine; the
# end-to-end tests of the optimised build run against that sorvela.exe), then
# the release packages, unpacked, run and built a second time, and the web
# build in headless chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/bootstrap.sh --media --windows --release --web
for preset in default sanitize; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== windows"
cmake --preset windows >/dev/null
cmake --build --preset windows
# One wine server, started once and warmed by one run, serves every run of
# the Windows stages and the release stage: a run that starts as the server
# of the runs before it shuts down can fail, and the first runs on a new
# server, started side by side, can hang. The first run makes the prefix when it is missing.
export WINEPREFIX="$PWD/build/windows/wine"
bash tools/wine_run.sh cmd /c exit
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
bash tools/wine_run.sh cmd /c exit
ctest --preset windows
ctest --preset windows-e2e

# The browser tests compare with the optimised build's program.
echo "== web"
cmake --workflow --preset web
ctest --preset web

# The zip's sorvela.exe runs on the same wine server.
echo "== release"
cmake --workflow --preset release
ctest --preset release
