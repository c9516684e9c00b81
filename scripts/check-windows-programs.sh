#!/usr/bin/env bash
# The checks of the Windows programs under Wine (scripts/check-windows-oriel.sh and
# scripts/check-windows-installer.sh), run only where Qt and the libraries for Windows are already
# built: building them takes far longer than a test run. Says plainly when and why it skipped.
# They start "Oriel.exe" and "fiscald.exe" processes: on a shared machine, run under
# flock /tmp/oriel-processes.lock.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if ! "$root/scripts/windows-qt.sh" --check; then
  echo "Oriel.exe and installer checks skipped: Qt for Windows is not built (scripts/windows-qt.sh builds it once, in about half an hour)."
  exit 0
fi
if ! "$root/scripts/windows-deps.sh" --check; then
  echo "Oriel.exe and installer checks skipped: the Windows libraries are not built (scripts/windows-deps.sh builds them once)."
  exit 0
fi
status=0
for check in check-windows-oriel.sh check-windows-installer.sh; do
  result=0
  "$root/scripts/$check" || result=$?
  case "$result" in
    0) ;;
    77) echo "$check skipped: this machine cannot run it (the reason is above)." ;;
    *) status=1 ;;
  esac
done
exit "$status"
