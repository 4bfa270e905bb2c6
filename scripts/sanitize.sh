#!/usr/bin/env bash
# Builds the test programs with sanitizers and runs them through CTest:
#   asan   AddressSanitizer + UndefinedBehaviorSanitizer (GCC) over every test;
#   tsan   ThreadSanitizer (GCC) over the tests whose suite name contains "TwoThreads", the ones
#          that run editor calls, state and processing on two threads at once;
#   rtsan  RealtimeSanitizer (clang-22) over every test: each call to an entry point marked
#          SOLMERE_NONBLOCKING (processBlock) fails on any allocation, lock or blocking call in it.
# With no argument it runs all three; name some to run only those (scripts/sanitize.sh tsan).
# Each keeps its own build folder (build-asan, build-tsan, build-rtsan beside build/, or under
# SOLMERE_SANITIZE_DIR), reused from run to run; only the libraries and tests are built there, and
# for tsan only the test executables that hold a TwoThreads suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
builds="${SOLMERE_SANITIZE_DIR:-$(dirname "${SOLMERE_BUILD_DIR:-$root/build}")}"

"$root/scripts/setup.sh"

# The sanitizer builds carry line tables, and ccache would then key every object on its build
# folder; JUCE's and our sources are named by absolute paths, so objects can be shared between
# clones and folders.
export CCACHE_NOHASHDIR=1

runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(asan tsan rtsan)

# The suppression files (tests/sanitizers/) excuse findings in JUCE's own code, each with its reason.
supp="$root/tests/sanitizers"
export ASAN_OPTIONS="detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
export RTSAN_OPTIONS="halt_on_error=1:suppressions=$supp/rtsan.supp"
if [ -x /usr/lib/llvm-22/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-22/bin/llvm-symbolizer
    export RTSAN_OPTIONS="$RTSAN_OPTIONS:external_symbolizer_path=$ASAN_SYMBOLIZER_PATH"
fi

# build_and_test NAME SANITIZERS CTEST-FILTER [CMAKE ARGS...]. Called as `... || failed+=`, where
# set -e does not reach: each step returns its own failure.
build_and_test() {
    local name="$1" sanitize="$2" filter="$3"
    shift 3
    local dir="$builds/build-$name"
    echo "== $name: -fsanitize=$sanitize ($dir)" >&2
    # Configured every time (quick when nothing changed), so a reused folder gets today's options.
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOLMERE_SANITIZE="$sanitize" "$@" >&2 || return
    cmake --build "$dir" --parallel "$(nproc)" >&2 || return

    local run=(ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)")
    [ -z "$filter" ] || run+=(-R "$filter" --no-tests=error)
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
        run=(xvfb-run -a "${run[@]}")
    fi
    "${run[@]}"
}

# Every run goes ahead even when one before it failed, so one CI run shows all the findings.
failed=()
for r in "${runs[@]}"; do
    case "$r" in
        asan) build_and_test asan address,undefined "" || failed+=("$r") ;;
        tsan) build_and_test tsan thread "TwoThreads" -DSOLMERE_TEST_SUITES=TwoThreads || failed+=("$r") ;;
        rtsan) build_and_test rtsan realtime "" -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 || failed+=("$r") ;;
        *) echo "unknown sanitizer run '$r' (asan, tsan or rtsan)" >&2; exit 2 ;;
    esac
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Sanitizer runs that failed: ${failed[*]}" >&2
    exit 1
fi
