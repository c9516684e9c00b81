#!/usr/bin/env bash
# Builds Qt for Windows (mingw-w64) into a prefix folder kept between runs, from the Debian source
# package qt6-base of this machine's own configured Debian sources: only the modules Oriel uses
# (Core, Gui, Widgets with the notification area) as DLLs, with the windows platform plug-in.
# Debian's own host Qt (qt6-base-dev-tools, the same version) provides moc, rcc and uic.
#
# Slow (about half an hour on 8 cores), so it runs only when the prefix is missing and never from
# the normal test command. Prints the prefix on its last line.
#
#   --check             only says, by the exit code, whether the prefix is built
#   ORIEL_WINDOWS_QT    the prefix (default: $XDG_CACHE_HOME/oriel/windows-qt, ~/.cache/... without it)
#   ORIEL_WINDOWS_JOBS  parallel build jobs (default: the number of cores)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${ORIEL_WINDOWS_QT:-${XDG_CACHE_HOME:-$HOME/.cache}/oriel/windows-qt}"
work="$prefix.work"
jobs="${ORIEL_WINDOWS_JOBS:-$(nproc)}"
stamp="$prefix/.built"
host_cmake_dir="/usr/lib/$(gcc -dumpmachine)/cmake"

say() { echo "[windows-qt] $*" >&2; }

if [ "${1:-}" = --check ]; then
  [ -e "$stamp" ]
  exit
fi

if [ -e "$stamp" ]; then
  say "Qt present in $prefix"
  echo "$prefix"
  exit 0
fi

"$root/scripts/windows-tools.sh"
"$root/scripts/setup.sh" qt6-base-dev-tools >&2
mkdir -p "$work"

# shellcheck source=scripts/lib/debian-source.sh
. "$root/scripts/lib/debian-source.sh"
source="$(debian_source_fetch qt6-base)"

build="$work/build"
log="$work/build.log"
rm -rf "$build" "$prefix"
mkdir -p "$build"

options=(
  # The project's own cross toolchain: mingw-w64 with posix threads, which Qt's threads need.
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
  # moc, rcc and uic of the host's Qt run during the build instead of being built again.
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir"
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  # Modules Oriel does not use.
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_testlib=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_dbus=OFF
  # Widgets paint in software. OpenGL stays on: the Windows platform plug-in does not build
  # without it, and it loads the system's opengl32.dll only when a program asks for OpenGL.
  -DFEATURE_vulkan=OFF
  # Debian's source package leaves out the wintab headers the tablet support needs.
  -DFEATURE_tabletevent=OFF
  # Qt's own copies of these libraries, so nothing of this machine or of the other Windows prefix
  # is linked in.
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_zstd=OFF
)

say "configuring $(basename "$source") (log: $log)"
cmake -S "$source" -B "$build" -G Ninja "${options[@]}" >"$log" 2>&1 ||
  { tail -n 60 "$log" >&2; exit 1; }

# Ninja's "[done/total]" lines become one line of progress for every 5 per cent.
say "building with $jobs jobs"
started=$SECONDS
set +e
cmake --build "$build" -j "$jobs" 2>&1 | tee -a "$log" |
  awk -v started="$started" '
    match($0, /^\[[0-9]+\/[0-9]+\]/) {
      split(substr($0, 2, RLENGTH - 2), n, "/")
      pct = int(100 * n[1] / n[2] / 5) * 5
      if (pct > shown) { shown = pct; printf "[windows-qt] %d%% (%d of %d)\n", pct, n[1], n[2] > "/dev/stderr"; fflush("/dev/stderr") }
    }'
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  grep -B 2 -A 20 -m 3 'FAILED\|error:' "$log" >&2 || tail -n 60 "$log" >&2
  exit 1
fi

cmake --install "$build" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; exit 1; }
rm -rf "$build"
touch "$stamp"
say "Qt built into $prefix in $(((SECONDS - started) / 60)) min"
echo "$prefix"
