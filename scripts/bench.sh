#!/usr/bin/env bash
# Builds the benchmarks as a Release build into build-bench/ and runs each; every benchmark prints
# its figures as the median of several side-by-side rounds against a peer, with the spread.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench"
"$root/scripts/setup.sh"
cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench -j"${BENCH_BUILD_JOBS:-4}"
for bench in "$build"/bench/*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
