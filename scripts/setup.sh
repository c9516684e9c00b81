#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, and any package named as an
# argument; does nothing when all are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev
  libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libpugixml-dev libzip-dev libsqlite3-dev
  firebird-dev libfbclient2 firebird3.0-server-core
  libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev
  libsystemd-dev libx11-dev
  xvfb xauth curl procps unzip
  dbus-daemon dbus-bin dunst
  debhelper adduser
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
