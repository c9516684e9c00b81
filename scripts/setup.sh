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
  prometheus-cpp-dev prometheus prometheus-node-exporter
  libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev
  libsystemd-dev libx11-dev
  xvfb xauth curl procps unzip
  dbus-daemon dbus-bin dunst
  debhelper adduser
  systemd systemd-container dbus polkitd postgresql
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

# Another install (unattended upgrades, a second set-up) may hold the package manager's locks: wait
# for it, bounded, rather than fail at once. Exits 75 when it stays busy, so a caller can tell a busy
# package manager from packages that cannot be installed.
# ORIEL_APT_LOCK_WAIT (seconds), ORIEL_APT_LOCK_FILES and ORIEL_APT_GET let a test stand in for them.
lock_wait="${ORIEL_APT_LOCK_WAIT:-900}"
read -r -a apt_locks <<<"${ORIEL_APT_LOCK_FILES:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"
apt_get_command="${ORIEL_APT_GET:-apt-get}"
apt_busy() {
  local held
  held="$(lslocks -n -o PATH 2>/dev/null)" || return 1
  local lock
  for lock in "${apt_locks[@]}"; do
    grep -qxF "$lock" <<<"$held" && return 0
  done
  return 1
}
wait_for_apt() {
  local waited=0
  while apt_busy; do
    if [ "$waited" -ge "$lock_wait" ]; then
      echo "The package manager is still busy after ${lock_wait} s (another install holds its lock)." >&2
      exit 75
    fi
    [ "$waited" -eq 0 ] && echo "The package manager is busy with another install; waiting up to ${lock_wait} s..." >&2
    sleep 5
    waited=$((waited + 5))
  done
}
apt_get() {
  wait_for_apt
  if ! "${sudo_cmd[@]}" "$apt_get_command" -o DPkg::Lock::Timeout="$lock_wait" "$@"; then
    apt_busy && { echo "The package manager became busy with another install." >&2; exit 75; }
    return 1
  fi
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
