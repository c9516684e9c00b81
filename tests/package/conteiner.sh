# shellcheck shell=bash
# Sourced by the installed-package tests: a booted container over an overlay of this machine's own
# root, so that systemd, D-Bus, polkit and PostgreSQL are the real ones. Run from a private mount
# namespace (unshare --mount): the overlay goes with it. The container has no network of its own
# but loopback, and everything written inside stays in the overlay's upper layer.

CONTEINER_NSPAWN=""  # pid of systemd-nspawn
CONTEINER_LIDER=""   # pid of the container's init, seen from here

# Mounts the overlay in folder $1 (layers and mount point beside it) once.
conteiner_prepara() {
  CONTEINER_PASTA="$1"
  mkdir -p "$1/alto" "$1/trabalho" "$1/raiz"
  mount -t overlay overlay -o "lowerdir=/,upperdir=$1/alto,workdir=$1/trabalho" "$1/raiz" || return 1
  # A machine id of its own, made at its first boot; and the package scripts may start units, as on
  # a shop's machine (a build machine's policy-rc.d forbids it).
  rm -f "$1/raiz/etc/machine-id" "$1/raiz/usr/sbin/policy-rc.d"
}

# Boots the container and waits up to 120 s for it to reach its target; its console goes to
# console.log beside the overlay. Fails when it does not come up.
conteiner_inicia() {
  SYSTEMD_NSPAWN_UNIFIED_HIERARCHY=0 systemd-nspawn -D "$CONTEINER_PASTA/raiz" --register=no --keep-unit --boot \
    --private-network --quiet >>"$CONTEINER_PASTA/console.log" 2>&1 </dev/null &
  CONTEINER_NSPAWN=$!
  CONTEINER_LIDER=""
  local limite=$((SECONDS + 120)) estado=""
  while [ $SECONDS -lt $limite ] && kill -0 "$CONTEINER_NSPAWN" 2>/dev/null; do
    [ -n "$CONTEINER_LIDER" ] || CONTEINER_LIDER="$(pgrep -P "$CONTEINER_NSPAWN" | head -n 1 || true)"
    if [ -n "$CONTEINER_LIDER" ]; then
      estado="$(conteiner_executa systemctl is-system-running 2>/dev/null || true)"
      case "$estado" in running | degraded) return 0 ;; esac
    fi
    sleep 0.5
  done
  echo "the container did not come up (last state: ${estado:-none}); its console:" >&2
  tail -n 30 "$CONTEINER_PASTA/console.log" >&2
  return 1
}

# Runs a command inside, as root, with a clean environment.
conteiner_executa() {
  nsenter -t "$CONTEINER_LIDER" -a -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
}

# Runs a command inside as account $1, in a login-less session as its unit or a shell would have it.
conteiner_como() {
  local conta="$1"
  shift
  conteiner_executa setpriv --reuid="$conta" --regid="$conta" --init-groups --reset-env -- "$@"
}

# Ends the container with a power-off (or a reboot) from inside and waits for nspawn to exit.
conteiner_desliga() {
  local comando="${1:-poweroff}"
  conteiner_executa systemctl "$comando" >/dev/null 2>&1 || true
  local limite=$((SECONDS + 60))
  while kill -0 "$CONTEINER_NSPAWN" 2>/dev/null; do
    if [ $SECONDS -ge $limite ]; then
      kill -KILL "$CONTEINER_NSPAWN" 2>/dev/null || true
      break
    fi
    sleep 0.2
  done
  wait "$CONTEINER_NSPAWN" 2>/dev/null || true
  CONTEINER_NSPAWN=""
}

# A reboot: the same overlay, a new boot.
conteiner_reinicia() {
  conteiner_desliga reboot
  conteiner_inicia
}
