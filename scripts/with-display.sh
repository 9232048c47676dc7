#!/usr/bin/env bash
# Runs a test program on a virtual screen (Xvfb) of its own:
#   with-display.sh program [arguments...]
# Tests that run at the same time never share a screen, so no other test's window comes over
# theirs, takes their keyboard focus or closes their menus, and a person's desktop stays out of
# it. CTest starts every test program through this script.
set -euo pipefail

if ! command -v Xvfb > /dev/null; then
  echo "$(basename "$1"): the tests need a virtual screen: install xvfb (scripts/setup.sh)" >&2
  exit 1
fi

# The server takes the first free screen number itself and says which once it is ready. No
# OpenGL: nothing here draws with it, and loading it took half of each start (a start per test).
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -noreset -extension GLX -screen 0 1920x1080x24 2> /dev/null; }
xvfb_pid=$XVFB_PID
trap 'kill "$xvfb_pid" 2> /dev/null || true' EXIT
if ! read -r -u "${XVFB[0]}" screen_number; then
  echo "$(basename "$1"): the virtual screen (Xvfb) did not start" >&2
  exit 1
fi
export DISPLAY=":$screen_number"
"$@"
