#!/usr/bin/env bash
# Configures and builds into build/ (executables in build/bin), with the preset "default" of
# CMakePresets.json: a compiler warning in our code fails the build. Without arguments it builds
# everything; with target names, only those and what they need (scripts/demo.sh builds so).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cd "$root"
cmake --preset default >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build --preset default -j"$(nproc)" "${targets[@]}"
