#!/usr/bin/env bash
# The main job: Oriel watching the stand-in issuer in a demo folder.
#
# Lays out demo/ at the repository root with copies of Oriel and the stand-in issuer, fresh
# deployment credentials and Oriel's settings, then runs Oriel there. Oriel finds no issuer
# running, starts it, and shows it on line (in its window, or in its log without a display).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"

demo="$root/demo"
stop_file="$demo/finalizaemissor.txt"
api_port=8080

# Processes running an executable from demo/ (a previous demo still going).
demo_processes() {
  local exe pid
  for exe in /proc/[0-9]*/exe; do
    pid="${exe#/proc/}"; pid="${pid%/exe}"
    case "$(readlink "$exe" 2>/dev/null || true)" in
      "$demo"/*) echo "$pid" ;;
    esac
  done
}

if [ -n "$(demo_processes)" ]; then
  echo "A demo is still running from $demo (processes: $(demo_processes | tr '\n' ' '))." >&2
  echo "Stop it first:  touch '$stop_file'   (the issuer finalizes and Oriel ends within ~20 s)" >&2
  exit 1
fi
if (exec 3<>"/dev/tcp/127.0.0.1/$api_port") 2>/dev/null; then
  echo "Port $api_port on this machine is already taken; the stand-in issuer needs it for the demo." >&2
  exit 1
fi

random_text() {  # length, allowed characters
  local text=""
  while [ "${#text}" -lt "$1" ]; do
    text+="$(head -c 256 /dev/urandom | LC_ALL=C tr -dc "$2")"
  done
  printf '%s' "${text:0:$1}"
}

rm -rf "$demo"
mkdir -p "$demo"
# Copies, not links: Oriel counts processes by executable name and looks for the issuer in its
# own folder.
cp "$root/build/bin/Oriel" "$root/build/bin/fiscald.exe" "$demo/"

umask 077
cat > "$demo/Implantacao.ini" <<INI
[API]
CLIENTE=demo-$(random_text 12 'a-z0-9')
SEGREDO=$(random_text 32 'A-Za-z0-9')
USUARIO=op$(random_text 6 'a-z')
SENHA=$(random_text 16 'A-Za-z0-9')

[MONITOR]
ARQUIVO_FINALIZA_EMISSOR=$stop_file
INI
chmod 600 "$demo/Implantacao.ini"
umask 022

cat > "$demo/Oriel.ini" <<INI
[CONFIG]
ENDERECOAPI=http://localhost:$api_port/nfceapi
GERARLOG=1
INI

cat <<TEXT

Demo laid out in $demo
  Oriel            the monitor (starts the issuer itself within about 20 seconds)
  fiscald.exe      the stand-in issuer, API at http://localhost:$api_port/nfceapi
  Implantacao.ini  fresh random credentials (owner-only)
  Oriel.ini        Oriel's settings, log switched on
Logs: $demo/log/ (Oriel's daily file, and nfce-api.log of the issuer)

To stop the demo (the issuer finalizes, then Oriel ends about 10-20 seconds later):
  touch '$stop_file'

Starting Oriel...
TEXT

cd "$demo"
exec "$demo/Oriel"
