#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine when needed, builds the standalone program and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh"
configure
cmake --build "$build" --target Tolvane -j "$jobs"
exec "$build/bin/Tolvane" "$@"
