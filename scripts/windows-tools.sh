#!/usr/bin/env bash
# Installs what building for Windows and running its tests under Wine need (mingw-w64 with posix
# threads, Wine, and the tools that unpack and build Debian source packages) through setup.sh's own
# install step; does nothing when all are present.
set -euo pipefail
"$(cd "$(dirname "$0")" && pwd)/setup.sh" \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev \
  wine wine64 \
  firebird-dev \
  dpkg-dev tcl make perl cmake ninja-build pkg-config >&2
