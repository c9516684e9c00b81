# shellcheck shell=bash disable=SC2034  # the ports are set for the caller
# Sourced by scripts/demo.sh and scripts/check-windows-oriel.sh: the Linux stand-ins of the issuer
# (fiscald.exe) and of the update site (versoesd), each started from a folder of the caller's, and
# the files that give them something to serve.

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local seconds="$1"
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# $1 random characters of the tr set $2.
random_text() {
  local text=""
  while [ "${#text}" -lt "$1" ]; do
    text+="$(head -c 256 /dev/urandom | LC_ALL=C tr -dc "$2")"
  done
  printf '%s' "${text:0:$1}"
}

# The pids of the processes running an executable from folder $1.
processes_under() {
  local exe pid
  for exe in /proc/[0-9]*/exe; do
    pid="${exe#/proc/}"
    pid="${pid%/exe}"
    case "$(readlink "$exe" 2>/dev/null || true)" in
      "$1"/*) echo "$pid" ;;
    esac
  done
}

# The issuer's state file in folder $1, reporting version $2 and any hour as good for its update:
# one branch emitting normally, one in contingency with invoices waiting.
write_issuer_state() {
  cat >"$1/fiscald-estado.json" <<JSON
{"versao": "$2", "melhorHorarioAtualizacaoSistema": "00:00:00", "processosEmExecucao": false, "processos": "",
 "filiais": [
  {"cnpj": "11222333000181", "empresa": "Loja Centro São João", "statusEmissao": 1, "tipoAmbiente": 2,
   "vencimentoCertificado": "31/12/2027", "quantidadeNotasContingencia": 0},
  {"cnpj": "11444777000161", "empresa": "Loja Shopping Ação", "statusEmissao": 2, "tipoAmbiente": 2,
   "vencimentoCertificado": "30/06/2027", "quantidadeNotasContingencia": 3}
 ]}
JSON
}

# Starts the copy of the stand-in issuer in folder $1 with the arguments that follow, in a session
# of its own, and sets `issuer_port` once it listens; its output goes to $1/fiscald.out. Fails when
# it does not listen within 20 seconds.
start_issuer() {
  local folder="$1"
  shift
  (cd "$folder" && exec setsid ./fiscald.exe "$@" >"$folder/fiscald.out" 2>&1 </dev/null &)
  wait_for 20 grep -q "^listening on 127.0.0.1:" "$folder/fiscald.out" || return 1
  issuer_port="$(sed -n 's/^listening on 127.0.0.1://p' "$folder/fiscald.out" | head -n 1)"
}

# Starts the copy of versoesd in folder $1 on free loopback ports and sets `site_soap_port` and
# `site_download_port`; its output goes to $1/versoesd.out. Fails when it does not listen within 20
# seconds.
start_site() {
  local site="$1"
  (cd "$site" && exec setsid ./versoesd --folder "$site" --port 0 --download-port 0 >"$site/versoesd.out" 2>&1 \
    </dev/null &)
  wait_for 20 grep -q "^https listening on 127.0.0.1:" "$site/versoesd.out" || return 1
  site_soap_port="$(sed -n 's/^listening on 127.0.0.1://p' "$site/versoesd.out" | head -n 1)"
  site_download_port="$(sed -n 's/^https listening on 127.0.0.1://p' "$site/versoesd.out" | head -n 1)"
}

# The [ATUALIZACAO] section of Implantacao.ini for the site started from folder $1; $2 is its CA
# file as the program reads the path.
update_settings() {
  cat <<INI
[ATUALIZACAO]
WSDL=http://127.0.0.1:$site_soap_port/tarvosync/services/WebServiceIntegrador?wsdl
DOWNLOAD=https://localhost:$site_download_port/documentos/
NAMESPACE_SERVICO=http://servicos.versoes.oriel.example/
NAMESPACE_MODELO=http://modelo.versoes.oriel.example/
CA=$2
CHAVE_PUBLICA=$(cat "$1/versoesd-assinatura.pub")
INI
}
