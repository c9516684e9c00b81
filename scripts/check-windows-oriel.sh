#!/usr/bin/env bash
# Checks Oriel.exe under Wine the way a person would, against the Linux stand-in issuer on
# loopback (a port chosen at run time) and the stand-in update site:
#
#  1. Oriel starts on its own X display (Xvfb), finds the issuer on line and lists its branches;
#     a screenshot must show the window in the lower right corner of the screen, the lamp green,
#     the normal branch's status text green and the contingency texts yellow (the screenshot is
#     kept for a look). Its buttons open the issuer's web panel and log through the shell's
#     programs for addresses and text files (here, programs that write down what they were given);
#     closing the window hides it, and a double click on its icon in the notification area brings
#     it back where it was.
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
# shellcheck source=scripts/lib/stand-ins.sh
. "$root/scripts/lib/stand-ins.sh"

"$root/scripts/setup.sh" imagemagick x11-utils xdotool python3 >&2 ||
  windows_setup_failed $? "ImageMagick, the X tools or Python could not be installed"
windows_build Oriel
(cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target fiscald versoesd >/dev/null) ||
  {
    say "the stand-ins could not be built in build/"
    exit 1
  }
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
  local pid
  for pid in $(processes_under "$scratch"); do kill "$pid" 2>/dev/null || true; done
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

log_has() { cat "$folder"/log/LogOriel*.txt 2>/dev/null | grep -qF -- "$1"; }
# The text after the first line holding $1, to see what happened after it.
log_after() { cat "$folder"/log/LogOriel*.txt 2>/dev/null | sed -n "\\|$1|,\$p"; }
show_log() {
  say "Oriel's log:"
  cat "$folder"/log/LogOriel*.txt >&2 2>/dev/null || true
}

wait_for 20 test -s "$scratch/display" || windows_skip "Xvfb did not start"
DISPLAY=":$(cat "$scratch/display")"
export DISPLAY

# Oriel's folder as the installer leaves it, with the stand-in issuer beside it.
mkdir -p "$folder"
cp "$root/build-windows/bin/Oriel.exe" "$root"/build-windows/bin/*.dll "$folder/"
cp -r "$root/build-windows/bin/platforms" "$root/build-windows/bin/styles" "$folder/"
cp "$root/build/bin/fiscald.exe" "$folder/"
write_issuer_state "$folder" 1.0
cat >"$folder/Implantacao.ini" <<INI
[API]
CLIENTE=wine-$(random_text 10 'a-z0-9')
SEGREDO=$(random_text 24 'A-Za-z0-9')
USUARIO=op$(random_text 6 'a-z')
SENHA=$(random_text 12 'A-Za-z0-9')

[MONITOR]
ARQUIVO_FINALIZA_EMISSOR=$(winepath -w "$scratch/finalizaemissor.txt" 2>/dev/null)
INI

start_issuer "$folder" --port 0 || {
  say "the stand-in issuer did not start"
  exit 1
}
# Oriel starts the issuer again after swapping it: on the same port.
printf '[SERVIDOR]\nPORTA=%s\n' "$issuer_port" >"$folder/fiscald.ini"
printf '[CONFIG]\nENDERECOAPI=http://127.0.0.1:%s/nfceapi\nGERARLOG=1\n' "$issuer_port" >"$folder/Oriel.ini"

# The shell's programs for web addresses and for text files (a .log is one on Windows) only write
# down what they were asked to open.
opened="$scratch/opened.txt"
record_command="C:\\windows\\system32\\cmd.exe /c echo %1>>$(winepath -w "$opened" 2>/dev/null)"
for key in 'HKCR\http\shell\open\command' 'HKCR\txtfile\shell\open\command'; do
  wine reg add "$key" /ve /d "$record_command" /f >/dev/null 2>&1 || windows_skip "Wine's registry cannot be written"
done
wine reg add 'HKCR\.log' /ve /d txtfile /f >/dev/null 2>&1 || windows_skip "Wine's registry cannot be written"

start_oriel() {
  (cd "$folder" && exec wine "$folder/Oriel.exe" >>"$scratch/oriel.out" 2>&1 </dev/null &)
}
# Command lines of the running copies of Oriel (Wine shows a program's own).
oriel_processes() {
  local cmdline
  for cmdline in /proc/[0-9]*/cmdline; do
    tr '\0' ' ' 2>/dev/null <"$cmdline" | grep -E '(^|[\\/])Oriel\.exe( |$)' || true
  done
}

# "WIDTHxHEIGHT+X+Y" of Oriel's window, from its caption; empty while it is not shown.
window_geometry() {
  local id
  id="$(xdotool search --onlyvisible --name '^Monitor do Veltra NFC-e - ' 2>/dev/null | head -n 1)"
  [ -n "$id" ] || return 0
  xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p' | head -n 1 | tr -d '\n'
  xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    END {printf "+%s+%s\n", x, y}'
}
window_shown() { [ -n "$(window_geometry)" ]; }

# Counts, in the screen's area $1 (WIDTHxHEIGHT+X+Y), the pixels of exactly the lamp's green and
# red, and those of green and yellow text (drawn smoothed, so near those colours).
window_colours() {
  import -window root -crop "$1" -depth 8 ppm:- 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, start = [], 0
while len(fields) < 4:  # P6, width, height, maximum; comments are not written by import
    end = start
    while data[end] not in b" \t\r\n": end += 1
    fields.append(data[start:end]); start = end + 1
if fields[3] != b"255": sys.exit("not 8 bits a colour: " + fields[3].decode())
pixels = data[start:]
lamp_green = lamp_red = text_green = text_yellow = 0
for i in range(0, len(pixels) - 2, 3):
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    if (r, g, b) == (0, 255, 0): lamp_green += 1
    elif (r, g, b) == (255, 0, 0): lamp_red += 1
    elif g >= 160 and r <= 110 and b <= 140 and g - r >= 80: text_green += 1
    elif r >= 190 and g >= 190 and b <= 90: text_yellow += 1
print(lamp_green, lamp_red, text_green, text_yellow)'
}

# The lamp (a disc of about 350 pixels) green and not red, one status cell's text green and at
# least two of the three yellow cells' texts (about 170 pixels each).
window_shows_branches() {
  local green red text_green text_yellow
  read -r green red text_green text_yellow < <(window_colours "$1") || return 1
  [ "$green" -ge 200 ] && [ "$red" -lt 50 ] && [ "$text_green" -ge 100 ] && [ "$text_yellow" -ge 300 ]
}

# Clicks the point $2,$3 of the window whose geometry is $1.
click_in_window() {
  [[ "$1" =~ ^[0-9]+x[0-9]+\+(-?[0-9]+)\+(-?[0-9]+)$ ]] || return 1
  xdotool mousemove $((BASH_REMATCH[1] + $2)) $((BASH_REMATCH[2] + $3)) click 1
}

say "1. Oriel.exe against the stand-in issuer on port $issuer_port, on display $DISPLAY"
start_oriel
if ! wait_for 180 log_has "retornoStatusEmissao: 2" || ! wait_for 30 window_shown; then
  fail "Oriel never showed the issuer's two branches"
  show_log
  exit 1
fi
geometry="$(window_geometry)"
if wait_for 30 window_shows_branches "$geometry"; then
  say "the window shows the lamp on line and the branches' status texts in green and yellow"
else
  fail "the window shows no green lamp with green and yellow status texts" \
    "(pixels of lamp green, lamp red, green text, yellow text: $(window_colours "$geometry"))"
fi
import -window root "$screenshot" 2>/dev/null || fail "no screenshot could be taken"
say "screenshot: $screenshot"
[[ "$geometry" =~ ^([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+)$ ]] || {
  fail "the window's place could not be read ($geometry)"
  exit 1
}
right=$((BASH_REMATCH[3] + BASH_REMATCH[1]))
bottom=$((BASH_REMATCH[4] + BASH_REMATCH[2]))
# Without a window manager the X window is the client area alone and the frame is not drawn. The
# work area is the whole screen (no taskbar). Qt takes the frame as Windows 10 draws it, thinner
# than Wine's by the invisible border, so under Wine the client area may pass the edge by a pixel.
if [ $((screen_width - right)) -lt -2 ] || [ $((screen_width - right)) -gt 12 ] ||
  [ $((screen_height - bottom)) -lt -2 ] || [ $((screen_height - bottom)) -gt 12 ]; then
  fail "the window ($geometry) is not in the lower right corner of the ${screen_width}x${screen_height} screen"
fi

# The buttons' places in the window's layout: "Abrir Painel" and "Ver Log" in the bottom row. Each
# is clicked once the shell's program of the one before has ended, so that its console window
# covers nothing.
shell_programs_ended() { ! grep -qs 'cmd\.exe' /proc/[0-9]*/cmdline; }
click_in_window "$geometry" 294 255 2>/dev/null || fail "\"Abrir Painel\" could not be clicked"
wait_for 30 grep -qF "http://127.0.0.1:$issuer_port/nfceapi" "$opened" 2>/dev/null ||
  fail "\"Abrir Painel\" did not open the issuer's address with the shell"
wait_for 20 shell_programs_ended || true
click_in_window "$geometry" 410 255 2>/dev/null || fail "\"Ver Log\" could not be clicked"
wait_for 30 grep -qF 'NFCe\log\nfce-api.log' "$opened" 2>/dev/null ||
  fail "\"Ver Log\" did not open the issuer's log with the shell"
wait_for 20 shell_programs_ended || true

window_id="$(xdotool search --onlyvisible --name '^Monitor do Veltra NFC-e - ' | head -n 1)"
# A click beside the state label gives the window the keyboard (there is no window manager to ask).
if ! click_in_window "$geometry" 600 20 2>/dev/null || ! xdotool key alt+F4 2>/dev/null; then
  fail "Alt+F4 could not be pressed on the window"
fi
window_hidden() { ! xwininfo -id "$window_id" 2>/dev/null | grep -q IsViewable; }
if wait_for 20 window_hidden; then
  [ -n "$(oriel_processes)" ] || fail "closing the window ended Oriel"
  # The notification area of Wine's desktop is a window of its own; the first icon sits at its start.
  tray="$(xdotool search --name '^Wine System Tray$' | head -n 1)"
  if [ -z "$tray" ] || ! xdotool mousemove --window "$tray" 10 10 click --repeat 2 --delay 80 1 2>/dev/null; then
    fail "there is no icon in the notification area to double-click"
  fi
  if wait_for 20 window_shown; then
    [ "$(window_geometry)" = "$geometry" ] ||
      fail "the window came back at $(window_geometry) instead of where it was ($geometry)"
  else
    fail "a double click on the icon in the notification area did not bring the window back"
  fi
else
  fail "closing the window did not hide it"
fi
if [ "$failures" -gt 0 ]; then
  import -window root "${screenshot%.png}-failed.png" 2>/dev/null || true
  say "the screen at the end of the failed checks: ${screenshot%.png}-failed.png"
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
start_site "$site" || {
  say "the update site did not start"
  exit 1
}
printf '\n%s\n' "$(update_settings "$site" "$(winepath -w "$site/versoesd-ca.pem" 2>/dev/null)")" \
  >>"$folder/Implantacao.ini"

issuer_running() {
  local pid
  for pid in $(processes_under "$folder"); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$folder/fiscald.exe" ] && return 0
  done
  return 1
}
swapped="Atualizando versão da API."
restarted="Versão do monitor atualizada. Reiniciando sistema."
start_oriel
wait_for 240 test -e "$folder/VERSOES_OLD/OLD-fiscald.exe" || fail "the issuer was not swapped with a backup"
wait_for 60 log_has "$swapped" || fail "Oriel did not say that it updated the issuer"
wait_for 60 issuer_running || fail "no issuer runs from Oriel's folder after the swap"
wait_for 240 log_has "$restarted" || fail "Oriel did not update itself"
[ -e "$folder/VERSOES_OLD/OLD-Oriel.exe" ] || fail "Oriel's backup VERSOES_OLD/OLD-Oriel.exe is missing"
one_oriel_with_update() { [ "$(oriel_processes | wc -l)" -eq 1 ] && oriel_processes | grep -q ' Update '; }
wait_for 120 one_oriel_with_update ||
  fail "Oriel did not give way to a new copy started with \"Update\" (running: $(oriel_processes | tr '\n' ';'))"
restarted_on_line() { log_after "$restarted" | grep -qF "TStatusAPI.Disponivel"; }
wait_for 240 restarted_on_line || fail "the restarted Oriel did not find the issuer on line"

if [ "$failures" -gt 0 ]; then
  show_log
  say "$failures checks failed"
  exit 1
fi
say "Oriel.exe showed the branches, opened the panel and the log, came back from the notification area," \
  "and updated the issuer and itself"
