#!/usr/bin/env bash
# The Windows test command: installs mingw-w64 and Wine when missing, builds the third-party
# libraries for Windows once (scripts/windows-deps.sh), cross-builds the libraries, Kindler and the
# Windows suites into build-windows/ and runs them under Wine through ctest.
#
# A build error fails the run before any test. Exits 77 when the Windows set-up itself is impossible
# on this machine (the tools cannot be installed or the libraries cannot be built), so a caller can
# tell that from a failed test.
# Arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# A step's exit code 75 is a package manager left busy by another install past setup.sh's wait:
# a failure of this run, never a skip.
setup_failed() {
  local code="$1"
  shift
  if [ "$code" -eq 75 ]; then
    echo "Windows set-up failed: the package manager stayed busy with another install; run again later." >&2
    exit 1
  fi
  echo "Windows set-up impossible here: $*" >&2
  exit 77
}

scripts/windows-tools.sh || setup_failed $? "mingw-w64 or Wine could not be installed"
prefix="$(scripts/windows-deps.sh | tail -n 1)" ||
  setup_failed $? "the libraries could not be built for Windows"
export ORIEL_WINDOWS_DEPS="$prefix"

# A Wine prefix of the build's own, without the .NET and browser add-ons (nothing here uses them,
# and installing them would ask for a display).
export WINEPREFIX="$root/build-windows/wine"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake --preset windows "${launcher[@]}" >/dev/null
log=build-windows/build.log
if ! cmake --build --preset windows -j"$(nproc)" >"$log" 2>&1; then
  echo "The Windows build failed (the whole output is in $log):" >&2
  grep -E "error:|undefined reference|FAILED:" "$log" | sort -u | head -n 30 >&2 || true
  exit 1
fi
suites=(foundation_tests platform_tests net_tests fiscal_tests issuerapi_tests update_tests data_tests starter_tests
        starter_wine_tests issuerapi_wine_tests)

# One Wine server for the whole run, started before any Wine program and detached from this
# script's output, and Wine's own services started under it before the first test: a server or a
# service started by the first test would inherit ctest's output pipe and keep ctest waiting on it.
# A server of this prefix left by an earlier run is ended first; starting a second one fails.
# The first program on a new server makes Wine prepare the prefix and start its service manager
# once, and waits for that; "wineboot --init" in its place would do it a second time, and two
# service managers each know only the services created through them.
mkdir -p "$WINEPREFIX"
wineserver --kill >/dev/null 2>&1 || true
wineserver --wait >/dev/null 2>&1 || true
wineserver --persistent </dev/null >/dev/null 2>&1 || setup_failed 1 "the Wine server could not start"
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
timeout 300 wine cmd /c exit 0 </dev/null >/dev/null 2>&1 || setup_failed 1 "Wine could not prepare its prefix"

labels="$(IFS='|'; echo "${suites[*]}")"
# Bounded, so a Windows program that never ends cannot hold CI.
timeout --kill-after=30 2400 ctest --preset windows -j"$(nproc)" -L "^($labels)\$" "$@"
