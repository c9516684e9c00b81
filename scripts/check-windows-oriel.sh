#!/usr/bin/env bash
# Checks Oriel.exe under Wine the way a person would, against the Linux stand-in issuer on
# loopback (a port chosen at run time) and the stand-in update site:
#
#  1. Oriel starts on its own X display (Xvfb), finds the issuer on line and lists its branches;
#     a screenshot must show the window in the lower right corner of the screen, the lamp green
#     and the contingency branch's text yellow (the screenshot is kept for a look).
#  2. Oriel runs its update cycle once against the update site (plain HTTP for the version
#     service, HTTPS downloads trusted through a CA file): the issuer is swapped with a backup and
#     started again, then Oriel swaps itself and restarts with "Update", and the new copy finds
#     the issuer on line.
#
# Builds Oriel.exe in build-windows/ and the stand-ins in build/ first. Exits 77 when this machine
# cannot run the check (no Qt for Windows built yet, no Wine, no X server).
#   ORIEL_SCREENSHOT  where the screenshot goes (default: build-windows/oriel-windows.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
say() { echo "[windows-oriel] $*" >&2; }
# shellcheck source=scripts/lib/windows-programs.sh
. "$root/scripts/lib/windows-programs.sh"

"$root/scripts/setup.sh" imagemagick x11-utils python3 >&2 ||
  windows_skip "ImageMagick, the X tools or Python could not be installed"
windows_build Oriel
(cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target fiscald versoesd >/dev/null) ||
  { say "the stand-ins could not be built in build/"; exit 1; }
screenshot="${ORIEL_SCREENSHOT:-$root/build-windows/oriel-windows.png}"
screen_width=1280
screen_height=800

scratch="$(mktemp -d)"
folder="$scratch/NFCe"
site="$scratch/site"
xvfb_pid=""
# Everything started here runs from the scratch folder; what is left of it at the end is ended.
stop_all() {
  windows_wine_end
  local exe pid
  for exe in /proc/[0-9]*/exe; do
    pid="${exe#/proc/}"
    pid="${pid%/exe}"
    case "$(readlink "$exe" 2>/dev/null || true)" in
      "$scratch"/*) kill "$pid" 2>/dev/null || true ;;
    esac
  done
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap stop_all EXIT

windows_wine_prefix "$scratch/wine"
command -v Xvfb >/dev/null || windows_skip "Xvfb is not installed"
Xvfb -displayfd 3 -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp 3>"$scratch/display" \
  </dev/null >/dev/null 2>&1 &
xvfb_pid=$!

failures=0
fail() {
  say "FAILED: $*"
  failures=$((failures + 1))
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local seconds="$1"
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 1
  done
}

log_has() { cat "$folder"/log/LogOriel*.txt 2>/dev/null | grep -qF -- "$1"; }
# The text after the first line holding $1, to see what happened after it.
log_after() { cat "$folder"/log/LogOriel*.txt 2>/dev/null | sed -n "\\|$1|,\$p"; }
show_log() { say "Oriel's log:"; cat "$folder"/log/LogOriel*.txt >&2 2>/dev/null || true; }

wait_for 20 test -s "$scratch/display" || windows_skip "Xvfb did not start"
DISPLAY=":$(cat "$scratch/display")"
export DISPLAY

# Oriel's folder as the installer leaves it, with the stand-in issuer beside it.
mkdir -p "$folder"
cp "$root/build-windows/bin/Oriel.exe" "$root"/build-windows/bin/*.dll "$folder/"
cp -r "$root/build-windows/bin/platforms" "$root/build-windows/bin/styles" "$folder/"
cp "$root/build/bin/fiscald.exe" "$folder/"
cat >"$folder/fiscald-estado.json" <<'JSON'
{"versao": "1.0", "melhorHorarioAtualizacaoSistema": "00:00:00", "processosEmExecucao": false, "processos": "",
 "filiais": [
  {"cnpj": "11222333000181", "empresa": "Loja Centro São João", "statusEmissao": 1, "tipoAmbiente": 2,
   "vencimentoCertificado": "31/12/2027", "quantidadeNotasContingencia": 0},
  {"cnpj": "11444777000161", "empresa": "Loja Shopping Ação", "statusEmissao": 2, "tipoAmbiente": 2,
   "vencimentoCertificado": "30/06/2027", "quantidadeNotasContingencia": 3}
 ]}
JSON
random_text() { head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c "$1"; }
cat >"$folder/Implantacao.ini" <<INI
[API]
CLIENTE=wine-$(random_text 10)
SEGREDO=$(random_text 24)
USUARIO=op$(random_text 6)
SENHA=$(random_text 12)

[MONITOR]
ARQUIVO_FINALIZA_EMISSOR=$(winepath -w "$scratch/finalizaemissor.txt" 2>/dev/null)
INI

(cd "$folder" && exec setsid ./fiscald.exe --port 0 >"$scratch/fiscald.out" 2>&1 </dev/null &)
wait_for 20 grep -q "listening on 127.0.0.1:" "$scratch/fiscald.out" || { say "the stand-in issuer did not start"; exit 1; }
api_port="$(sed -n 's/^listening on 127.0.0.1://p' "$scratch/fiscald.out" | head -n 1)"
# Oriel starts the issuer again after swapping it: on the same port.
printf '[SERVIDOR]\nPORTA=%s\n' "$api_port" >"$folder/fiscald.ini"
printf '[CONFIG]\nENDERECOAPI=http://127.0.0.1:%s/nfceapi\nGERARLOG=1\n' "$api_port" >"$folder/Oriel.ini"

start_oriel() {
  (cd "$folder" && exec wine "$folder/Oriel.exe" >>"$scratch/oriel.out" 2>&1 </dev/null &)
}

# Counts the screenshot's pixels of exactly the lamp's green and the contingency text's yellow.
count_colours() {
  import -window root ppm:- 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, start = [], 0
while len(fields) < 4:  # P6, width, height, maximum; comments are not written by import
    end = start
    while data[end] not in b" \t\r\n": end += 1
    fields.append(data[start:end]); start = end + 1
pixels = data[start:]
green = yellow = 0
for i in range(0, len(pixels) - 2, 3):
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    if g == 255 and b == 0:
        if r == 0: green += 1
        elif r == 255: yellow += 1
print(green, yellow)'
}

window_shows_branches() {
  read -r green yellow < <(count_colours) || return 1
  [ "$green" -ge 100 ] && [ "$yellow" -ge 10 ]
}

# "WIDTHxHEIGHT+X+Y" of Oriel's window, from its caption.
window_geometry() {
  xwininfo -root -tree 2>/dev/null | grep -F '"Monitor do Veltra NFC-e - ' | grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' | head -n 1
}

say "1. Oriel.exe against the stand-in issuer on port $api_port, on display $DISPLAY"
start_oriel
if ! wait_for 180 log_has "retornoStatusEmissao: 2"; then
  fail "Oriel never listed the issuer's two branches"
  show_log
  exit 1
fi
if wait_for 30 window_shows_branches; then
  say "the window shows the lamp on line and the branches"
else
  fail "the screenshot shows no green lamp and yellow contingency text (pixels green, yellow: $(count_colours))"
fi
import -window root "$screenshot" 2>/dev/null || fail "no screenshot could be taken"
say "screenshot: $screenshot"
geometry="$(window_geometry)"
if [[ "$geometry" =~ ^([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+)$ ]]; then
  right=$((BASH_REMATCH[3] + BASH_REMATCH[1]))
  bottom=$((BASH_REMATCH[4] + BASH_REMATCH[2]))
  # The work area is the whole screen here (no taskbar); a frame may add a few pixels.
  if [ $((screen_width - right)) -lt 0 ] || [ $((screen_width - right)) -gt 12 ] ||
    [ $((screen_height - bottom)) -lt 0 ] || [ $((screen_height - bottom)) -gt 12 ]; then
    fail "the window ($geometry) is not in the lower right corner of the ${screen_width}x${screen_height} screen"
  fi
else
  fail "no window captioned \"Monitor do Veltra NFC-e - \" is on the screen"
fi
windows_wine_end

say "2. one update cycle against the stand-in update site"
mkdir -p "$site/documentos/fiscald" "$site/documentos/oriel"
cp "$root/build/bin/versoesd" "$site/"
cp "$root/build/bin/fiscald.exe" "$site/documentos/fiscald/fiscald.exe"
cp "$root/build-windows/bin/Oriel.exe" "$site/documentos/oriel/Oriel.exe"
cat >"$site/versoesd-publicacoes.json" <<'JSON'
{"publicacoes": [
  {"grupo": 10, "complemento": "ATUALIZACAO_API", "versao": "2.0", "descricao": "fiscald", "nome": "fiscald.exe"},
  {"grupo": 10, "complemento": "ATUALIZACAO_MNT", "versao": "v.29.07ea1", "descricao": "oriel", "nome": "Oriel.exe"}
]}
JSON
(cd "$site" && exec setsid ./versoesd --folder "$site" --port 0 --download-port 0 >"$site/versoesd.out" 2>&1 </dev/null &)
wait_for 20 grep -q "^https listening on 127.0.0.1:" "$site/versoesd.out" || { say "the update site did not start"; exit 1; }
soap_port="$(sed -n 's/^listening on 127.0.0.1://p' "$site/versoesd.out" | head -n 1)"
download_port="$(sed -n 's/^https listening on 127.0.0.1://p' "$site/versoesd.out" | head -n 1)"
cat >>"$folder/Implantacao.ini" <<INI

[ATUALIZACAO]
WSDL=http://127.0.0.1:$soap_port/tarvosync/services/WebServiceIntegrador?wsdl
DOWNLOAD=https://localhost:$download_port/documentos/
NAMESPACE_SERVICO=http://servicos.versoes.oriel.example/
NAMESPACE_MODELO=http://modelo.versoes.oriel.example/
CA=$(winepath -w "$site/versoesd-ca.pem" 2>/dev/null)
CHAVE_PUBLICA=$(cat "$site/versoesd-assinatura.pub")
INI

start_oriel
restarted="Versão do monitor atualizada. Reiniciando sistema."
wait_for 240 test -e "$folder/VERSOES_OLD/OLD-fiscald.exe" || fail "the issuer was not swapped with a backup"
log_has "Atualizando versão da API." || fail "Oriel did not say that it updated the issuer"
wait_for 240 log_has "$restarted" || fail "Oriel did not update itself"
[ -e "$folder/VERSOES_OLD/OLD-Oriel.exe" ] || fail "Oriel's backup VERSOES_OLD/OLD-Oriel.exe is missing"
restarted_on_line() { log_after "$restarted" | grep -qF "TStatusAPI.Disponivel"; }
wait_for 240 restarted_on_line || fail "the restarted Oriel did not find the issuer on line"

if [ "$failures" -gt 0 ]; then
  show_log
  say "$failures checks failed"
  exit 1
fi
say "Oriel.exe showed the branches and updated the issuer and itself"
