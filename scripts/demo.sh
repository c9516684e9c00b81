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
(cd "$site" && exec setsid ./versoesd --port 0 --download-port 0 > "$site/versoesd.out" 2>&1 < /dev/null &)
site_port() {  # the port announced on the line that starts with $1
  grep -m1 "^$1" "$site/versoesd.out" 2>/dev/null | sed 's/.*://'
}
for _ in $(seq 100); do
  [ -n "$(site_port 'https listening on')" ] && break
  sleep 0.1
done
soap_port="$(site_port 'listening on')"
download_port="$(site_port 'https listening on')"
if [ -z "$soap_port" ] || [ -z "$download_port" ]; then
  echo "The stand-in update site did not start; see $site/versoesd.out" >&2
  exit 1
fi

# The stand-in issuer's state: the demo branches, and any hour good for its update.
cat > "$demo/fiscald-estado.json" <<JSON
{"versao": "1.0.0.0", "melhorHorarioAtualizacaoSistema": "00:00:00", "processosEmExecucao": false, "processos": "",
 "filiais": [
  {"cnpj": "11222333000181", "empresa": "Loja Centro (demonstração)", "statusEmissao": 1, "tipoAmbiente": 2,
   "vencimentoCertificado": "31/12/2027", "quantidadeNotasContingencia": 0},
  {"cnpj": "11444777000161", "empresa": "Loja Shopping (demonstração)", "statusEmissao": 2, "tipoAmbiente": 2,
   "vencimentoCertificado": "30/06/2027", "quantidadeNotasContingencia": 3}
 ]}
JSON

umask 077
cat > "$demo/Implantacao.ini" <<INI
[API]
CLIENTE=demo-$(random_text 12 'a-z0-9')
SEGREDO=$(random_text 32 'A-Za-z0-9')
USUARIO=op$(random_text 6 'a-z')
SENHA=$(random_text 16 'A-Za-z0-9')

[ATUALIZACAO]
WSDL=http://127.0.0.1:$soap_port/tarvosync/services/WebServiceIntegrador?wsdl
DOWNLOAD=https://localhost:$download_port/documentos/
NAMESPACE_SERVICO=http://servicos.versoes.oriel.example/
NAMESPACE_MODELO=http://modelo.versoes.oriel.example/
CA=$site/versoesd-ca.pem
CHAVE_PUBLICA=$(cat "$site/versoesd-assinatura.pub")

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
(exec setsid ./fiscald.exe > /dev/null 2>&1 < /dev/null &)
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$api_port") 2>/dev/null && break
  sleep 0.1
done
stop_site() {
  local pid
  for pid in $(demo_processes); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$site/versoesd" ] && kill "$pid" 2>/dev/null
  done
  return 0
}
trap stop_site EXIT
"$demo/Oriel"
