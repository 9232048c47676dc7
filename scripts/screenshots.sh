#!/usr/bin/env bash
# Remakes the README's pictures in docs/images: builds the picture program and runs it on a
# virtual screen. Run it after a change to how the windows look, and commit the PNGs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh"
configure -DTOLVANE_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs" --target tolvane_screenshots
TOLVANE_SCREENSHOT_DIR="$root/docs/images" \
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$build/tests/tolvane_screenshots" "$@"
