#!/usr/bin/env bash
# Checks with clang-format (.clang-format at the root) that every C++ file of the repository is
# formatted, whole. Exits non-zero and names the files that are not, with the wanted form.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -P "$(nproc)" -n 16 clang-format --dry-run --Werror; then
  echo "Files above are not formatted: run clang-format -i on them." >&2
  exit 1
fi
