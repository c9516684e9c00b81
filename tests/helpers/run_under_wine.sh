#!/bin/sh
# Runs a cross-built test program under Wine for ctest (the emulator of the Windows end-to-end
# suites), and lists its tests the same way.
#
#   run_under_wine.sh --wine WINE [--own-prefix FOLDER] [--linux-fiscald FISCALD] -- PROGRAM [ARGUMENT...]
#
# --own-prefix FOLDER  a Wine prefix of the suite's own, made on first use: tests that install
#                      services change the prefix, so they keep away from the one the other suites
#                      share. Its server ends by itself half a minute after its last program.
# --linux-fiscald FISCALD
#                      the Linux stand-in issuer, started first in a fresh folder with random
#                      credentials (Implantacao.ini) on a free loopback port (fiscald.porta); the
#                      program finds that folder, in Wine's form, in ORIEL_FISCALD_PASTA. Wine
#                      programs share this machine's network. The stand-in is ended afterwards.
#
# The program's output reaches ctest through a file: a Wine server or service started on the way
# would otherwise inherit ctest's pipe and keep ctest waiting for its end.
set -eu

wine=""
prefixo=""
fiscald=""
while [ $# -gt 0 ]; do
  case "$1" in
    --wine) wine="$2"; shift 2 ;;
    --own-prefix) prefixo="$2"; shift 2 ;;
    --linux-fiscald) fiscald="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "run_under_wine.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -n "$wine" ] && [ $# -gt 0 ] || { echo "run_under_wine.sh: --wine and a program are needed" >&2; exit 2; }
# Listing the tests needs neither the suite's prefix nor the stand-in; making the prefix could
# outlast ctest's limit for a listing.
case " $* " in
  *" --gtest_list_tests "*) prefixo="" fiscald="" ;;
esac

export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
trabalho="$(mktemp -d)"
pid_fiscald=""
encerra() {
  if [ -n "$pid_fiscald" ]; then
    kill "$pid_fiscald" 2>/dev/null || true
    wait "$pid_fiscald" 2>/dev/null || true
  fi
  rm -rf "$trabalho"
}
trap encerra EXIT
trap 'exit 130' INT TERM

if [ -n "$prefixo" ]; then
  export WINEPREFIX="$prefixo" WINEARCH=win64
  mkdir -p "$prefixo"
  # Made once, by whichever test comes first, and left to settle: a service installed while the
  # new prefix's own programs are still ending is lost.
  (
    flock 9
    if [ ! -e "$prefixo/system.reg" ]; then
      wineboot --init </dev/null >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$prefixo.lock"
  wineserver -p30 </dev/null >/dev/null 2>&1 || true
fi

if [ -n "$fiscald" ]; then
  pasta="$trabalho/fiscald"
  mkdir "$pasta"
  aleatorio() { LC_ALL=C tr -dc "$1" </dev/urandom | head -c "$2"; }
  printf '[API]\r\nCLIENTE=%s\r\nSEGREDO=%s\r\nUSUARIO=%s\r\nSENHA=%s\r\n' \
    "$(aleatorio a-z 7).$(aleatorio a-z 3)@$(aleatorio a-z 4)" "$(aleatorio A-Za-z 4)@$(aleatorio 0-9 3)" \
    "$(aleatorio a-z 3)" "$(aleatorio 0-9 6)" >"$pasta/Implantacao.ini"
  "$fiscald" --folder "$pasta" --port 0 </dev/null >"$trabalho/fiscald-saida.txt" 2>&1 &
  pid_fiscald=$!
  tentativas=0
  until [ -s "$pasta/fiscald.porta" ]; do
    tentativas=$((tentativas + 1))
    if ! kill -0 "$pid_fiscald" 2>/dev/null || [ "$tentativas" -gt 300 ]; then
      echo "run_under_wine.sh: the Linux stand-in issuer did not open its port:" >&2
      cat "$trabalho/fiscald-saida.txt" >&2
      exit 1
    fi
    sleep 0.1
  done
  # Wine's drive Z: is this machine's root.
  ORIEL_FISCALD_PASTA="Z:$(printf '%s' "$pasta" | tr / '\\')"
  export ORIEL_FISCALD_PASTA
fi

status=0
"$wine" "$@" </dev/null >"$trabalho/saida.txt" 2>&1 || status=$?
cat "$trabalho/saida.txt"
exit "$status"
