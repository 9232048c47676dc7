# Shared by the scripts: paths and the configure step.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TOLVANE_BUILD_DIR:-$root/build}"
jobs="${TOLVANE_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

# In CI a warning in our own sources fails the build; elsewhere (another compiler, newer
# libraries) it stays a warning. TOLVANE_WERROR=ON|OFF decides either way.
werror="${TOLVANE_WERROR:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}"

configure() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TOLVANE_BUILD_TYPE:-RelWithDebInfo}" \
        -DTOLVANE_WERROR="$werror" "$@"
}
