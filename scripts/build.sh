#!/usr/bin/env bash
# Configures and builds everything (programs, renderer, tests, benchmarks) in build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SOLMERE_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"

# CI turns warnings in our own sources into errors (JUCE's sources keep their own settings). The
# option goes in on every CI build, since the build folder may have been configured without it.
options=()
case "${CI:-}" in
    "" | false | 0) ;;
    *) options+=(-DSOLMERE_WARNINGS_AS_ERRORS=ON) ;;
esac

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}" >&2
elif [ ${#options[@]} -gt 0 ]; then
    cmake -S "$root" -B "$build" "${options[@]}" >&2
fi
cmake --build "$build" --parallel "$(nproc)" "$@" >&2
