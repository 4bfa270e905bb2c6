#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite, then the sanitizer runs (scripts/sanitize.sh).
# SOLMERE_SKIP_SANITIZERS=1 skips the sanitizer runs on a developer's machine; CI always runs them.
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

case "${CI:-}" in
    "" | false | 0) ci=false ;;
    *) ci=true ;;
esac
if [ "$ci" = false ] && [ -n "${SOLMERE_SKIP_SANITIZERS:-}" ] && [ "${SOLMERE_SKIP_SANITIZERS}" != 0 ]; then
    echo "Sanitizer runs skipped (SOLMERE_SKIP_SANITIZERS)." >&2
    exit 0
fi
"$root/scripts/sanitize.sh"
