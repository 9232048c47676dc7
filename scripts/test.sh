#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine when needed, builds everything and runs every test
# (GUI tests under Xvfb, a screen each).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh"
configure -DTOLVANE_BUILD_TESTS=ON -DTOLVANE_BUILD_BENCHMARKS=ON -DTOLVANE_BUILD_PLUGIN=ON
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
