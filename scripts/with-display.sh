#!/usr/bin/env bash
# Runs a test program with a display:
#   with-display.sh STATE program [arguments...]
# the one set in DISPLAY; else the virtual screen the test run started (its number in STATE,
# see virtual-display.sh); else a private one just for this program. So a bare `ctest` in the
# build folder works like scripts/test.sh. CTest starts every test program through this script.
set -euo pipefail
state="$1"; shift

if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

if [ -f "$state" ]; then
  read -r number pid < "$state" || true
  if kill -0 "${pid:-0}" 2> /dev/null; then
    DISPLAY=":$number" exec "$@"
  fi
fi

if ! command -v xvfb-run > /dev/null; then
  echo "$(basename "$1"): the tests need a display: set DISPLAY, or install xvfb (scripts/setup.sh) to get a virtual one" >&2
  exit 1
fi

# A random first server number keeps programs started at the same moment from taking the same.
exec xvfb-run -a -n $((200 + RANDOM % 30000)) -s "-screen 0 1920x1080x24 -noreset" "$@"
