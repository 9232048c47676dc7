#!/usr/bin/env bash
# Runs a test program on a virtual screen (Xvfb) of its own:
#   with-display.sh program [arguments...]
# Tests that run at the same time never share a screen, so no other test's window comes over
# theirs, takes their keyboard focus or closes their menus, and a person's desktop stays out of
# it. CTest starts every test program through this script.
set -euo pipefail

if ! command -v xvfb-run > /dev/null; then
  echo "$(basename "$1"): the tests need a virtual screen: install xvfb (scripts/setup.sh)" >&2
  exit 1
fi

# A random first server number keeps programs started at the same moment from taking the same.
exec xvfb-run -a -n $((200 + RANDOM % 30000)) -s "-screen 0 1920x1080x24 -noreset" "$@"
