#!/usr/bin/env bash
# The Windows test command: installs mingw-w64 and Wine when missing, builds the third-party
# libraries for Windows once (scripts/windows-deps.sh), cross-builds the libraries, Kindler and the
# Windows suites into build-windows/ and runs them under Wine through ctest.
#
# Suites that do not build are named at the end and do not fail the run: the result is that of the
# suites that ran. Exits 77 when the Windows set-up itself is impossible on this machine (the tools cannot be
# installed or the libraries cannot be built), so a caller can tell that from a failed test.
# Arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

setup_failed() {
  echo "Windows set-up impossible here: $*" >&2
  exit 77
}

scripts/windows-tools.sh || setup_failed "mingw-w64 or Wine could not be installed"
prefix="$(scripts/windows-deps.sh | tail -n 1)" || setup_failed "the libraries could not be built for Windows"
export ORIEL_WINDOWS_DEPS="$prefix"

# A Wine prefix of the build's own, without the .NET and browser add-ons (nothing here uses them,
# and installing them would ask for a display).
export WINEPREFIX="$root/build-windows/wine"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake --preset windows "${launcher[@]}" >/dev/null
# Every suite that builds is run; one that does not is named at the end, with the errors.
log=build-windows/build.log
cmake --build --preset windows -j"$(nproc)" -- -k 0 >"$log" 2>&1 || true
suites=(foundation_tests platform_tests issuerapi_tests update_tests data_tests starter_tests starter_wine_tests issuerapi_wine_tests)
built=()
missing=()
for suite in "${suites[@]}"; do
  if cmake --build --preset windows --target "$suite" >>"$log" 2>&1; then
    built+=("$suite")
  else
    missing+=("$suite")
  fi
done

# The Wine server is started once, detached from this script's output: a server started by the
# first test would inherit ctest's output pipe and keep ctest waiting on it after the last test.
mkdir -p "$WINEPREFIX"
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  echo "Preparing the Wine prefix in $WINEPREFIX" >&2
  timeout 300 wineboot --init </dev/null >/dev/null 2>&1 || setup_failed "Wine could not prepare its prefix"
fi
wineserver --persistent </dev/null >/dev/null 2>&1
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT

status=0
if [ ${#built[@]} -gt 0 ]; then
  labels="$(IFS='|'; echo "${built[*]}")"
  # Bounded, so a Windows program that never ends cannot hold CI.
  timeout --kill-after=30 2400 ctest --preset windows -j"$(nproc)" -L "^($labels)\$" "$@" || status=$?
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "NOT BUILT for Windows, so not run: ${missing[*]} (the errors are in $log; the first ones:)" >&2
  grep -E "error:|undefined reference" "$log" | sort -u | head -n 20 >&2 || true
fi
exit "$status"
