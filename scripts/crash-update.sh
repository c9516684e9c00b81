#!/usr/bin/env bash
# Kills the update cycle (download, unpacking, swap) at random moments, thousands of times, and
# checks after each kill that the executable is whole and the next cycle finishes the work and
# leaves nothing behind. Too long for the normal suite; run it after changing lib/update.
#   scripts/crash-update.sh [rounds [seed]]      default 3000 rounds, a random seed
# Needs a build (cmake --build build). Prints how many cycles were really cut short.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-3000}"
seed="${2:-$RANDOM}"
echo "crash-update: $rounds rounds, seed $seed"
ORIEL_INTERRUPCOES="$rounds" ORIEL_INTERRUPCOES_SEMENTE="$seed" \
  "$root/build/tests/update_tests" --gtest_filter='InterruptionTest.AKillAtARandomMoment*' --gtest_brief=1
