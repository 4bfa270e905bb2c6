#!/usr/bin/env bash
# The main job: builds the renderer and masters the built-in demo mix with Solmere Master.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SOLMERE_BUILD_DIR:-$root/build}"

"$root/scripts/build.sh" --target solmere-render
mkdir -p "$root/out"
"$build/tools/solmere-render" master --demo -o "$root/out/demo-master.wav" "$@"
