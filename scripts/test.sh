#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SOLMERE_BUILD_DIR:-$root/build}"

"$root/scripts/build.sh"

# Some tests open windows and render components: give them a display when there is none.
run=(ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    run=(xvfb-run -a "${run[@]}")
fi
"${run[@]}"
