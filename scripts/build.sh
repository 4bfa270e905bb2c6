#!/usr/bin/env bash
# Configures and builds everything (programs, renderer, tests, benchmarks) in build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SOLMERE_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$build" --parallel "$(nproc)" "$@" >&2
