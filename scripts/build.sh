#!/usr/bin/env bash
# Configures and builds everything into build/ (executables in build/bin), with the preset
# "default" of CMakePresets.json: a compiler warning in our code fails the build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cd "$root"
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
