#!/usr/bin/env bash
# Starts or stops the virtual screen (Xvfb) that a test run without a display shares.
#   virtual-display.sh start STATE   - when DISPLAY is not set: starts Xvfb on a free display
#                                      number and writes "number pid" to STATE
#   virtual-display.sh stop STATE    - stops the Xvfb named in STATE
# CTest runs these as the setup and cleanup of the tests (see tests/CMakeLists.txt).
set -euo pipefail
action="$1" state="$2"

case "$action" in
  start)
    [ -z "${DISPLAY:-}" ] || exit 0
    command -v Xvfb > /dev/null || { echo "no display and no Xvfb: install xvfb (scripts/setup.sh) or set DISPLAY" >&2; exit 1; }
    for attempt in 1 2 3 4 5; do
      number=$((200 + RANDOM % 30000))
      [ -e "/tmp/.X$number-lock" ] && continue
      setsid Xvfb ":$number" -screen 0 1920x1080x24 -noreset -nolisten tcp < /dev/null > /dev/null 2>&1 &
      pid=$!
      for wait in $(seq 50); do
        [ -S "/tmp/.X11-unix/X$number" ] && { echo "$number $pid" > "$state"; exit 0; }
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
      done
      kill "$pid" 2> /dev/null || true
    done
    echo "could not start Xvfb" >&2
    exit 1
    ;;
  stop)
    if [ -f "$state" ]; then
      read -r number pid < "$state" || true
      kill "$pid" 2> /dev/null || true
      rm -f "$state"
    fi
    ;;
  *) echo "usage: $0 start|stop STATE" >&2; exit 2 ;;
esac
