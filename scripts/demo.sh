#!/usr/bin/env bash
# The main job: Oriel watching the stand-in issuer in a demo folder, and updating it.
#
# Lays out demo/ at the repository root with copies of Oriel and the stand-in issuer, fresh
# deployment credentials and Oriel's settings, and demo/site with the stand-in update site
# (versoesd) publishing a newer stand-in issuer. It starts the update site and the issuer, then
# runs Oriel there: Oriel shows the issuer on line and, in its first update cycle, stops it,
# swaps in the published copy (the old one goes to VERSOES_OLD) and starts it again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Only the programs the demo runs; the tests and benchmarks build with scripts/test.sh.
"$root/scripts/build.sh" Oriel fiscald versoesd

demo="$root/demo"
stop_file="$demo/finalizaemissor.txt"
api_port=8080

# shellcheck source=scripts/lib/stand-ins.sh
. "$root/scripts/lib/stand-ins.sh"
demo_processes() { processes_under "$demo"; }

if [ -n "$(demo_processes)" ]; then
  echo "A demo is still running from $demo (processes: $(demo_processes | tr '\n' ' '))." >&2
  echo "Stop it first:  touch '$stop_file'   (the issuer finalizes and Oriel ends within ~20 s)" >&2
  exit 1
fi
if (exec 3<>"/dev/tcp/127.0.0.1/$api_port") 2>/dev/null; then
  echo "Port $api_port on this machine is already taken; the stand-in issuer needs it for the demo." >&2
  exit 1
fi

rm -rf "$demo"
mkdir -p "$demo"
# Copies, not links: Oriel counts processes by executable name and looks for the issuer in its
# own folder.
cp "$root/build/bin/Oriel" "$root/build/bin/fiscald.exe" "$demo/"

# The update site: the same stand-in issuer published as a newer version (a plain file is
# installed as it is; a .zip package is unpacked).
site="$demo/site"
mkdir -p "$site/documentos/fiscald"
cp "$root/build/bin/versoesd" "$site/"
cp "$root/build/bin/fiscald.exe" "$site/documentos/fiscald/fiscald.exe"
cat > "$site/versoesd-publicacoes.json" <<JSON
{"publicacoes": [
  {"grupo": 10, "complemento": "ATUALIZACAO_API", "versao": "1.0.0.1", "descricao": "fiscald", "nome": "fiscald.exe"}
]}
JSON
stop_site() {
  local pid
  for pid in $(demo_processes); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$site/versoesd" ] && kill "$pid" 2>/dev/null
  done
  return 0
}
trap stop_site EXIT
if ! start_site "$site"; then
  echo "The stand-in update site did not start; see $site/versoesd.out" >&2
  exit 1
fi

# The stand-in issuer's state: two branches, and any hour good for its update.
write_issuer_state "$demo" 1.0.0.0

umask 077
cat > "$demo/Implantacao.ini" <<INI
[API]
CLIENTE=demo-$(random_text 12 'a-z0-9')
SEGREDO=$(random_text 32 'A-Za-z0-9')
USUARIO=op$(random_text 6 'a-z')
SENHA=$(random_text 16 'A-Za-z0-9')

$(update_settings "$site" "$site/versoesd-ca.pem")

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
  Oriel            the monitor; within the first minute it updates the issuer from the site
  fiscald.exe      the stand-in issuer, API at http://localhost:$api_port/nfceapi
  site/            the stand-in update site (versoesd), publishing fiscald.exe version 1.0.0.1
  Implantacao.ini  fresh random credentials (owner-only)
  Oriel.ini        Oriel's settings, log switched on
Logs: $demo/log/ (Oriel's daily file, and nfce-api.log of the issuer)

To stop the demo (the issuer finalizes, then Oriel ends about 10-20 seconds later):
  touch '$stop_file'

Starting the issuer and Oriel...
TEXT

cd "$demo"
# Started before Oriel, so that Oriel's first status check finds it and starts an update cycle.
if ! start_issuer "$demo"; then
  echo "The stand-in issuer did not start; see $demo/fiscald.out" >&2
  exit 1
fi
"$demo/Oriel"
