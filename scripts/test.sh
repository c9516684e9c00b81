#!/usr/bin/env bash
# Set-up, build, the format of the changed lines, then every test through ctest; exits non-zero on
# any failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
"$root/scripts/check-format.sh"
cd "$root/build"
ctest --output-on-failure -j"$(nproc)" "$@"
