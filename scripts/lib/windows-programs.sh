# shellcheck shell=bash disable=SC2154  # `root` and `say` are the caller's
# Sourced by the Windows checks of the programs themselves (the installer, Oriel's window): builds
# the Windows programs with Qt into build-windows/ and gives each check a Wine prefix of its own.
#
# The caller sets `root` and defines `say`. A check that cannot run here exits 77 with the reason,
# so .ci/run can tell a skip from a failure.

windows_skip() {
  say "skipped: $*"
  exit 77
}

# A set-up step failed with exit code $1: 75 (setup.sh found the package manager busy past its wait)
# fails the check rather than skip it.
windows_setup_failed() {
  local code="$1"
  shift
  if [ "$code" -eq 75 ]; then
    say "failed: the package manager stayed busy with another install"
    exit 1
  fi
  windows_skip "$@"
}

# Builds the given targets of the Windows build; skips when Qt for Windows is not built yet, since
# building it takes half an hour (scripts/windows-qt.sh).
windows_build() {
  "$root/scripts/windows-qt.sh" --check ||
    windows_skip "Qt for Windows is not built (scripts/windows-qt.sh builds it once, in about half an hour)"
  "$root/scripts/windows-tools.sh" || windows_skip "mingw-w64 or Wine could not be installed"
  ORIEL_WINDOWS_DEPS="$("$root/scripts/windows-deps.sh" | tail -n 1)" ||
    windows_skip "the libraries could not be built for Windows"
  ORIEL_WINDOWS_QT="$("$root/scripts/windows-qt.sh" | tail -n 1)"
  export ORIEL_WINDOWS_DEPS ORIEL_WINDOWS_QT
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  local log="$root/build-windows/programs.log"
  (cd "$root" && cmake --preset windows "${launcher[@]}" >/dev/null) || { say "the Windows build could not be configured"; return 1; }
  (cd "$root" && cmake --build --preset windows --target "$@" >"$log" 2>&1) ||
    { grep -E "error|FAILED" "$log" | head -n 20 >&2; say "the Windows build failed (all of it in $log)"; return 1; }
}

# A new Wine prefix in $1, without the .NET and browser add-ons (nothing here uses them, and
# installing them would ask for a display).
windows_wine_prefix() {
  export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  say "preparing a Wine prefix in $WINEPREFIX"
  timeout 300 wineboot --init </dev/null >/dev/null 2>&1 || windows_skip "Wine could not prepare its prefix"
  # Left to settle: a service installed while the new prefix's own programs are still ending is lost.
  wineserver --wait
}

windows_wine_end() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver --kill >/dev/null 2>&1 || true; fi
}
