#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its own figures as ratios against a peer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
for bench in "$root"/build/bench/*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
