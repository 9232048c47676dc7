#!/usr/bin/env bash
# The robustness checks that CI runs after the tests:
#   address   - AddressSanitizer + UndefinedBehaviorSanitizer over every test
#   fuzz      - each libFuzzer harness for a bounded time (needs the address build)
#   thread    - ThreadSanitizer over the tests where threads meet
#   realtime  - RealtimeSanitizer over the engine and plug-in block paths
# With no argument all four run, in that order. FUZZ_SECONDS sets each harness's time (45).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=(address fuzz thread realtime)

"$root/scripts/setup.sh" clang-14 libclang-rt-14-dev llvm-14 clang-22 libclang-rt-22-dev llvm-22

# The checker's runtime (clang 14) keeps its own record of the thread-local blocks that a loaded
# library's __tls_get_addr hands out, and now and then records a bogus one for the plug-in's; the
# leak check at exit then crashes scanning it ("Tracer caught signal 11", about one plug-in run in
# three on 2 busy cores). Without that record the dynamic blocks are not scanned, and nothing the
# tests make lives only there.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"
export RTSAN_OPTIONS="halt_on_error=true:suppressions=$root/scripts/rtsan.supp:external_symbolizer_path=/usr/bin/llvm-symbolizer-22"
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
export TSAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"
# Tests of how windows are drawn and placed on the X server, and of what they tell it and its
# window manager: they meet no thread and reach no memory of the program's that the other window
# tests do not, and take minutes under a checker.
window_suites='ClosedWindowRepaint|ProgramWindowPlace|QuestionWindow|DialogPlace|DialogOwner|PluginEditorDialogs|PluginDialogClose|ListPickKeys|DialogKeys'
# Tests of songs and states near the size caps: the same reading and writing code that the other
# file tests and the fuzzers run under the address checker, but on up to 128 MB, which takes the
# checker minutes a test (one reached ctest's 5-minute limit on a loaded machine).
size_tests='SongSize\.(WhatIsSavedOpensAgainUpToTheCapAndNoFurther|ASongThatWouldBeSavedLargerThanASongMayBeIsRefusedWhenOpened|ASongOfManySmallTracksIsRefusedBeforeItsTracksAreBuilt)|HostileInputs\.(EveryKindIsReadOrRefusedInTimeLinearInItsSize|LongGridsCostTheirNotesNotTheirSteps)|PluginStateBundle\.AStateWhoseSongIsRefusedIsGivenBackAsItCameUntilAnotherSongIsRestored'
# Long sweeps of hosts against a host that splits its blocks (random songs, tempo maps, block
# plans, position ticks): pure arithmetic of the block path, which the other host tests run under
# the checkers too; each takes minutes there.
host_sweeps='HostCourse\.ALoopOverARitardandoReportedBySectionStrikesItsDownbeatOnEveryPass|TempoComparisonHost\.(RandomSongsMapsAndHostsSoundAsWithAHostThatSplitsItsBlocks|RandomSongsThroughArdoursReportsAndUnevenBlockPlansSoundAsWithAHostThatSplitsItsBlocks|TinyUnevenBlocksNeverStrikeAKeyMoreOftenThanTheSplittingHost|TinyUnevenBlocksBehindWherePlayingHadReachedLeaveNoNoteUnstruck)|TempoMapHost\.ATempoChangeInsideAHostBlockIsNoRelocation|HostPositionRounding\.NotesKeepTheirLengthAndSoundOnceAndRelocationsStillEndThem|LateStrikeHost\.AHostWorkingItsPositionOutFromItsSampleTimeHearsEveryStrikeInItsPlace'
# A crash signal sent to the program: the thread checker's runtime can deadlock in a signal
# handler that calls write() (its own lock, held where the signal came; google/sanitizers#1540),
# so the program never ends. The handler meets no thread.
thread_unfit='ProgramFatalEnd\.ACrashLeavesALineInTheLog'
# What marks a test file whose tests start threads of their own.
thread_marks='std::thread|std::async|std::jthread|juce::Thread\b|startThread|ThreadPool|TimeSliceThread'

# sanitizer_build KIND COMPILER [cmake options...]; BUILD_TARGETS limits what is built.
sanitizer_build() {
  local kind="$1" compiler="$2"; shift 2
  local dir="$root/build-$kind"
  CC="clang-$compiler" CXX="clang++-$compiler" \
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
        -DTOLVANE_SANITIZER="$kind" -DTOLVANE_BUILD_BENCHMARKS=OFF "$@"
  local targets=()
  for target in ${BUILD_TARGETS:-}; do targets+=(--target "$target"); done
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
}

# test_targets FILES: the test programs that hold these files (paths under tests/).
test_targets() {
  echo "$1" | sed -nE 's|^([a-z]+)/.*$|tolvane_\1_tests|p' | sort -u | paste -sd' '
}

# Twice as many tests as jobs, as in the test command: even under a checker a test spends more
# than half its time waiting on the X server and the message loop (6 at once kept 2.6 cores busy).
run_ctest() {
  local dir="$1"; shift
  (cd "$dir" && ctest --output-on-failure -j "$((jobs * 2))" "$@")
}

for check in "${checks[@]}"; do
  echo "=== $check"
  case "$check" in
    address)
      # Every test program and the fuzzers; benchmarks stay out.
      BUILD_TARGETS="" sanitizer_build address 14 -DTOLVANE_BUILD_FUZZERS=ON -DTOLVANE_TEST_FILES= \
                                               -DTOLVANE_WERROR="$werror"
      run_ctest "$root/build-address" -E "^(($window_suites)\\.|($size_tests|$host_sweeps)$)"
      ;;
    fuzz)
      for fuzzer in "$root"/build-address/fuzz/*Fuzzer; do
        name="$(basename "$fuzzer")"
        corpus="$root/fuzz/corpus/$(echo "${name%Fuzzer}" | tr '[:upper:]' '[:lower:]')"
        work="$(mktemp -d)"
        cp -r "$corpus"/. "$work"/
        echo "--- $name"
        "$fuzzer" -max_total_time="${FUZZ_SECONDS:-45}" -timeout=10 -rss_limit_mb=4096 \
                  -print_final_stats=1 -artifact_prefix="$root/build-address/$name-" "$work"
        rm -rf "$work"
      done
      ;;
    thread)
      # Only the tests where threads meet: the standalone, plug-in and block paths whole, and
      # elsewhere the files whose tests start threads of their own.
      files="$(cd "$root/tests" && { find standalone plugin realtime -name '*.cpp';
                                      grep -rlE "$thread_marks" --include='*.cpp' .; } \
               | sed 's|^\./||' | sort -u)"
      suites="$(cd "$root/tests" && echo "$files" | xargs grep -ohE '^\s*TEST(_F|_P)?\s*\(\s*\w+' \
                | sed -E 's/.*\(\s*//' | sort -u | paste -sd'|')"
      BUILD_TARGETS="$(test_targets "$files")" sanitizer_build thread 14 -DTOLVANE_TEST_FILES="$(echo "$files" | paste -sd';')" \
                                                                 -DTOLVANE_WERROR="$werror"
      run_ctest "$root/build-thread" -R "(^|/)($suites)\\." -E "^(($window_suites)\\.|($thread_unfit|$host_sweeps)$)"
      ;;
    realtime)
      # Warnings stay warnings here: clang 22 flags the deprecated std::get_temporary_buffer that
      # Debian 12's standard library (GCC 12) calls inside std::stable_sort, which is not our code.
      BUILD_TARGETS=tolvane_realtime_tests sanitizer_build realtime 22 -DTOLVANE_BUILD_APP=OFF -DTOLVANE_BUILD_PLUGIN=OFF \
                                                                       -DTOLVANE_WERROR=OFF
      run_ctest "$root/build-realtime" -L realtime
      ;;
    *) echo "unknown check: $check"; exit 2 ;;
  esac
done
