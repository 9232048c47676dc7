#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine when needed, builds everything and runs every test
# (GUI tests under Xvfb, a screen each).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh"
configure -DTOLVANE_BUILD_TESTS=ON -DTOLVANE_BUILD_BENCHMARKS=ON -DTOLVANE_BUILD_PLUGIN=ON
cmake --build "$build" -j "$jobs"
cd "$build"
# Twice as many tests as jobs: most of a window test's time is spent waiting on the X server and
# the message loop (on 2 cores the tests kept the processors less than half busy).
ctest --output-on-failure -j "$((jobs * 2))" "$@"
