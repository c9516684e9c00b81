#!/usr/bin/env bash
# scripts/setup.sh with the package manager's lock held by another install: it says it waits, waits
# up to its limit and then ends with 75, which test-windows.sh reads as a failure, not a skip; and
# it goes on as soon as the lock is let go within the limit.
set -euo pipefail
root="$1"
scratch="$(mktemp -d)"
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$scratch"' EXIT
lock="$scratch/lock-frontend"
touch "$lock"
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# The package manager stands in as a script that notes its calls.
cat >"$scratch/apt-get" <<'FAKE'
#!/bin/sh
echo "$*" >>"$(dirname "$0")/calls"
FAKE
chmod +x "$scratch/apt-get"

# A package no machine has, so that setup.sh reaches the package manager.
run_setup() {
  rm -f "$scratch/calls"
  ORIEL_APT_LOCK_FILES="$lock" ORIEL_APT_LOCK_WAIT="$1" ORIEL_APT_GET="$scratch/apt-get" \
    "$root/scripts/setup.sh" oriel-pacote-que-nao-existe >"$scratch/out" 2>&1
}

# One process holds the lock as dpkg does (a POSIX record lock), and letting go of it is ending
# that process.
hold_lock() {
  python3 -c 'import fcntl, sys, time; f = open(sys.argv[1], "w"); fcntl.lockf(f, fcntl.LOCK_EX); time.sleep(60)' \
    "$lock" &
  holder=$!
  local tries=0
  until lslocks -n -o PATH | grep -qxF "$lock"; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "the test's lock was never seen held" >&2; exit 1; }
    sleep 0.1
  done
}

hold_lock
status=0
run_setup 2 || status=$?
[ "$status" -eq 75 ] || fail "with the lock held past the wait, setup.sh ended with $status instead of 75"
[ ! -e "$scratch/calls" ] || fail "setup.sh called the package manager while it was busy: $(cat "$scratch/calls")"
grep -q "busy with another install; waiting up to 2 s" "$scratch/out" || fail "setup.sh did not say it waits: $(cat "$scratch/out")"
grep -q "still busy after 2 s" "$scratch/out" || fail "setup.sh did not say why it gave up: $(cat "$scratch/out")"

# Let go while setup.sh waits: it goes on to the package manager.
hold_lock
(sleep 2 && kill "$holder") &
status=0
run_setup 60 || status=$?
holder=""
grep -q "busy with another install" "$scratch/out" || fail "setup.sh did not wait for the lock: $(cat "$scratch/out")"
[ "$status" -eq 0 ] || fail "setup.sh ended with $status although the lock was let go within its wait: $(cat "$scratch/out")"
grep -q "install -y -qq --no-install-recommends oriel-pacote-que-nao-existe" "$scratch/calls" ||
  fail "setup.sh did not install once the lock was let go: $(cat "$scratch/calls" 2>/dev/null)"

[ "$failures" -eq 0 ] || exit 1
echo "setup.sh waits for a busy package manager and ends with 75 past its limit"
