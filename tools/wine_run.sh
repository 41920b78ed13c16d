#!/usr/bin/env bash
# Runs a Windows program under wine for the tests: in the prefix WINEPREFIX
# names (one per build folder), made on first use; without wine's own
# messages and without a display.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX names the wine prefix of the build folder}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/.ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests start in parallel: one of them makes the prefix, the rest wait.
  flock "$WINEPREFIX.lock" bash -c \
    '[ -f "$WINEPREFIX/.ready" ] || { wineboot -i >/dev/null 2>&1 && wineserver -w && touch "$WINEPREFIX/.ready"; }'
fi
exec wine "$@"
