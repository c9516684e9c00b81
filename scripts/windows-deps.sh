#!/usr/bin/env bash
# Builds the third-party libraries of the Windows build with mingw-w64 into a prefix folder kept
# between runs, from the Debian source packages of this machine's own configured Debian sources:
# libcurl (Schannel, no CA bundle), libzip, pugixml, SQLite, OpenSSL (the tests' HTTPS servers),
# GoogleTest, nlohmann/json, cpp-httplib (headers) and prometheus-cpp (its core). zlib comes built
# from Debian.
#
# Prints the prefix on its last line. Each library is built only when its stamp in the prefix is
# missing, so a second run takes seconds. Sources come through scripts/lib/debian-source.sh.
#
#   --check             only says, by the exit code, whether every library is built
#   ORIEL_WINDOWS_DEPS  the prefix (default: $XDG_CACHE_HOME/oriel/windows-deps, ~/.cache/... without it)
#   ORIEL_WINDOWS_JOBS  parallel build jobs (default: the number of cores)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${ORIEL_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/oriel/windows-deps}"
work="$prefix.work"
jobs="${ORIEL_WINDOWS_JOBS:-$(nproc)}"
host=x86_64-w64-mingw32
libraries=(zlib openssl curl libzip pugixml sqlite3 googletest nlohmann-json3 cpp-httplib prometheus-cpp)

say() { echo "[windows-deps] $*" >&2; }

all_built() {
  local lib
  for lib in "${libraries[@]}"; do
    [ -e "$prefix/stamps/$lib" ] || return 1
  done
}

if [ "${1:-}" = --check ]; then
  all_built
  exit
fi

if all_built; then
  say "all libraries present in $prefix"
  echo "$prefix"
  exit 0
fi

"$root/scripts/windows-tools.sh"
mkdir -p "$prefix/stamps" "$prefix/lib" "$prefix/include" "$work"

# shellcheck source=scripts/lib/debian-source.sh
. "$root/scripts/lib/debian-source.sh"

cmake_build() {
  local name="$1" source="$2"
  shift 2
  local build="$work/build/$name"
  rm -rf "$build"
  mkdir -p "$build"
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DORIEL_WINDOWS_DEPS="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" >"$build.log" 2>&1 ||
    { tail -n 40 "$build.log" >&2; return 1; }
  cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 || { tail -n 40 "$build.log" >&2; return 1; }
  cmake --install "$build" >>"$build.log" 2>&1 || { tail -n 40 "$build.log" >&2; return 1; }
}

build_zlib() {
  # Debian builds zlib for mingw; only the static archive goes into the prefix, so nothing links
  # against zlib1.dll.
  cp "/usr/$host/lib/libz.a" "$prefix/lib/"
  cp "/usr/$host/include/zlib.h" "/usr/$host/include/zconf.h" "$prefix/include/"
}

build_openssl() {
  local source
  source="$(debian_source_fetch openssl)"
  (cd "$source" && ./Configure mingw64 no-shared no-tests no-module no-engine \
    --cross-compile-prefix="$host-" --prefix="$prefix" --libdir=lib &&
    make -j "$jobs" build_libs && make install_dev) >"$work/build-openssl.log" 2>&1 ||
    { tail -n 40 "$work/build-openssl.log" >&2; return 1; }
}

build_curl() {
  # Schannel: the system's TLS and certificate store; no CA file or folder from this machine.
  local source
  source="$(debian_source_fetch curl)"
  cmake_build curl "$source" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DBUILD_CURL_EXE=OFF -DHTTP_ONLY=ON \
    -DCURL_DISABLE_LDAP=ON -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_MANUAL=OFF -DCURL_ZLIB=ON \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}

build_libzip() {
  local source
  source="$(debian_source_fetch libzip)"
  cmake_build libzip "$source" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  # A static libzip declares its functions for a DLL unless ZIP_STATIC is set, and its users link
  # zlib and the Windows random source themselves.
  sed -i -e 's/^Cflags: \(.*\)$/Cflags: \1 -DZIP_STATIC/' -e 's/^Libs: \(.*\)$/Libs: \1 -lz -lbcrypt -ladvapi32/' \
    "$prefix/lib/pkgconfig/libzip.pc"
}

build_pugixml() {
  local source
  source="$(debian_source_fetch pugixml)"
  cmake_build pugixml "$source" -DPUGIXML_BUILD_TESTS=OFF
}

build_sqlite3() {
  # The source tree makes its single-file amalgamation with tools built for this machine; that
  # file is then compiled for Windows.
  local source build="$work/build/sqlite3"
  source="$(debian_source_fetch sqlite3)"
  rm -rf "$build"
  mkdir -p "$build"
  (cd "$build" && "$source/configure" --disable-tcl >/dev/null && make sqlite3.c &&
    "$host-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o &&
    "$host-ar" rcs "$prefix/lib/libsqlite3.a" sqlite3.o &&
    cp sqlite3.h sqlite3ext.h "$prefix/include/") >"$work/build-sqlite3.log" 2>&1 ||
    { tail -n 40 "$work/build-sqlite3.log" >&2; return 1; }
}

build_googletest() {
  local source
  source="$(debian_source_fetch googletest)"
  cmake_build googletest "$source" -Dgtest_force_shared_crt=OFF
}

build_nlohmann-json3() {
  local source
  source="$(debian_source_fetch nlohmann-json3)"
  cmake_build nlohmann-json3 "$source" -DJSON_BuildTests=OFF
}

build_cpp-httplib() {
  # Used as the single header, with OpenSSL for the tests' HTTPS servers; the .pc file gives it the
  # same name and flags as Debian's package has on Linux.
  local source
  source="$(debian_source_fetch cpp-httplib)"
  cp "$source/httplib.h" "$prefix/include/"
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/cpp-httplib.pc" <<EOF
prefix=$prefix
Name: cpp-httplib
Description: HTTP and HTTPS server and client in one header
Version: 0
Cflags: -I\${prefix}/include -DCPPHTTPLIB_OPENSSL_SUPPORT -DCPPHTTPLIB_ZLIB_SUPPORT
Libs: -L\${prefix}/lib -lssl -lcrypto -lz -lws2_32 -lcrypt32 -luser32
EOF
}

build_prometheus-cpp() {
  # The registry and the text format only: Windows serves no metrics endpoint.
  local source
  source="$(debian_source_fetch prometheus-cpp)"
  cmake_build prometheus-cpp "$source" -DENABLE_PULL=OFF -DENABLE_PUSH=OFF -DENABLE_COMPRESSION=OFF \
    -DENABLE_TESTING=OFF -DUSE_THIRDPARTY_LIBRARIES=OFF
}

step=0
for lib in "${libraries[@]}"; do
  step=$((step + 1))
  if [ -e "$prefix/stamps/$lib" ]; then
    say "($step/${#libraries[@]}) $lib: present"
    continue
  fi
  say "($step/${#libraries[@]}) $lib: building"
  started=$SECONDS
  "build_$lib"
  touch "$prefix/stamps/$lib"
  say "($step/${#libraries[@]}) $lib: done in $((SECONDS - started)) s"
done

rm -rf "$work/build"
say "all libraries built into $prefix"
echo "$prefix"
