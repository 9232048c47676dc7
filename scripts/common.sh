# Shared by the scripts: paths and the configure step.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TOLVANE_BUILD_DIR:-$root/build}"
jobs="${TOLVANE_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

configure() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TOLVANE_BUILD_TYPE:-RelWithDebInfo}" "$@"
}
