#!/usr/bin/env bash
# Checks the Windows installer under Wine, in a Wine prefix of its own, silently: installs into a
# folder with a blank in its name that every user could change, checks the files (Oriel.exe runs
# from them), that everybody may no longer change the folder, Kindler's service (its account;
# started, it starts the issuer from the folder; it refuses once the folder is opened to everybody
# again) and Oriel's logon entry; installs again over settings and logs an operator left, which
# stay, over the opened folder, which is closed again, and over a Kindler.exe an operator replaced,
# which is not run; uninstalls, running no program of the folder, and checks that exactly the
# settings, the logs and the issuer are left.
#
# Wine keeps a file's rights only as its Unix permissions: whether everybody may write it, nothing of
# the owner or of the entries for SYSTEM, Administrators, LocalService and the group. So "everybody
# may write" is the others' write bit here. Wine has no local groups (its net.exe knows no
# "localgroup"), so the group VeltraNFCe is never made here and the installer goes on for
# administrators only, as it does wherever the group cannot be made; and its service manager keeps
# no privilege list, so the service's RequiredPrivileges value is checked only where it shows.
# What the check does see: the service's account, that neither the installer nor the uninstaller
# runs a Kindler.exe it finds in the folder, and the issuer started by the service.
#
# Builds OrielSetup.exe in build-windows/ first. Exits 77 when this machine cannot run the check
# (no Qt for Windows built yet, no Wine).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
say() { echo "[windows-installer] $*" >&2; }
# shellcheck source=scripts/lib/windows-programs.sh
. "$root/scripts/lib/windows-programs.sh"

"$root/scripts/setup.sh" nsis >&2 || windows_setup_failed $? "makensis could not be installed"
windows_build OrielSetup emissor_testemunha
installer="$root/build-windows/OrielSetup.exe"
# Stands in for the issuer: notes each start in fiscald-inicios.txt and ends when fiscald-fim.txt appears.
issuer="$root/build-windows/tests/starter_wine/emissor/fiscald.exe"

scratch="$(mktemp -d)"
trap 'windows_wine_end; rm -rf "$scratch"' EXIT
windows_wine_prefix "$scratch/wine"

folder_windows='C:\Veltra Teste\NFCe'
folder="$WINEPREFIX/drive_c/Veltra Teste/NFCe"
admin_windows='C:\Program Files\Veltra NFC-e'
admin="$WINEPREFIX/drive_c/Program Files/Veltra NFC-e"
failures=0
fail() {
  say "FAILED: $*"
  failures=$((failures + 1))
}

# Wine's tools answer in CRLF lines.
wine_output() { wine "$@" </dev/null 2>/dev/null | tr -d '\r'; }

registry_value() {  # key, value name: prints the data, or fails
  wine_output reg query "$1" /v "$2" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p" | grep .
}

service_key='HKLM\System\CurrentControlSet\Services\VeltraNFCeStarter'
update_key='HKLM\System\CurrentControlSet\Services\VeltraNFCeAtualizacao'
logon_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Oriel'

mkdir -p "$WINEPREFIX/drive_c/instalador"
cp "$installer" "$WINEPREFIX/drive_c/instalador/"
install() {
  say "installing silently into $folder_windows"
  # NSIS takes the folder as the last argument, unquoted even with blanks, which only a command
  # line written whole gives (wine would quote it); start /wait hands back the exit code.
  local status=0
  wine cmd /c "start \"\" /wait C:\\instalador\\OrielSetup.exe /S /D=$folder_windows" </dev/null >/dev/null 2>&1 ||
    status=$?
  [ "$status" -eq 0 ] || fail "the installer ended with $status"
  wineserver --wait
}

check_installed() {
  local file
  for file in Oriel.exe Kindler.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
    platforms/qwindows.dll styles/qwindowsvistastyle.dll libstdc++-6.dll libgcc_s_seh-1.dll \
    libwinpthread-1.dll Implantacao.ini Oriel.ini; do
    [ -f "$folder/$file" ] || fail "$file is not installed"
  done
  # What administrators run lives in their own folder, none of it where the service account writes.
  for file in ConfiguraBanco.exe Desinstalar.exe; do
    [ -f "$admin/$file" ] || fail "$file is not in the administrators' folder"
    [ ! -e "$folder/$file" ] || fail "$file is in the installation folder"
  done

  local update_image
  update_image="$(registry_value "$update_key" ImagePath)" || update_image=""
  [ "$update_image" = "\"$folder_windows\\Oriel.exe\" --atualizar" ] ||
    fail "the update service runs '$update_image', not Oriel.exe --atualizar of the folder"
  [ "$(registry_value "$update_key" Start)" = 0x3 ] || fail "the update service does not start on demand"
  [ "$(registry_value "$update_key" ObjectName)" = 'NT AUTHORITY\LocalService' ] ||
    fail "the update service does not run as NT AUTHORITY\\LocalService"
  cmp -s "$root/build-windows/bin/Oriel.exe" "$folder/Oriel.exe" || fail "Oriel.exe is not the one built"

  wine_output sc query VeltraNFCeStarter | grep -q "SERVICE_NAME: VeltraNFCeStarter" ||
    fail "sc query does not know the service VeltraNFCeStarter"
  local image
  image="$(registry_value "$service_key" ImagePath)" || image=""
  [ "$image" = "\"$folder_windows\\Kindler.exe\"" ] || fail "the service runs '$image', not Kindler.exe of the folder, quoted"
  [ "$(registry_value "$service_key" Start)" = 0x2 ] || fail "the service does not start automatically"
  local account privileges
  account="$(registry_value "$service_key" ObjectName)" || account=""
  [ "$account" = 'NT AUTHORITY\LocalService' ] || fail "the service runs as '$account', not as NT AUTHORITY\\LocalService"
  if privileges="$(registry_value "$service_key" RequiredPrivileges)"; then
    [ "$privileges" = SeChangeNotifyPrivilege ] || fail "the service keeps the privileges '$privileges'"
  else
    say "Wine keeps no privilege list of a service: that the service keeps only SeChangeNotifyPrivilege is not shown here"
  fi

  local logon
  logon="$(registry_value "$logon_key" Oriel)" || logon=""
  [ "$logon" = "\"$folder_windows\\Oriel.exe\"" ] || fail "Oriel's logon entry is '$logon'"
  registry_value "$uninstall_key" UninstallString | grep -qF "$admin_windows\\Desinstalar.exe" ||
    fail "Windows' list of programs has no uninstaller of Oriel"

  # Oriel.exe finds the Qt and run-time DLLs installed beside it.
  wine_output "$folder_windows\\Oriel.exe" --version | grep -q "^Oriel " || fail "the installed Oriel.exe does not run"

  local item
  for item in . log Oriel.exe Kindler.exe Implantacao.ini Qt6Core.dll platforms platforms/qwindows.dll; do
    [ -e "$folder/$item" ] || continue
    if [ -n "$(find "$folder/$item" -maxdepth 0 -perm -o+w)" ]; then fail "everybody may change $item"; fi
  done
}

until_true() {  # seconds, command...: true once the command is, false when the time is up
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.5
  done
}

issuer_starts_noted() { if [ -f "$folder/fiscald-inicios.txt" ]; then wc -l <"$folder/fiscald-inicios.txt"; else echo 0; fi; }
issuer_starts() { [ "$(issuer_starts_noted)" -gt "$1" ]; }
kindler_refused() { cat "$folder"/log/LogKindler*.txt 2>/dev/null | grep -q "Erro ao executar API: o emissor não foi iniciado"; }

# Puts the stand-in issuer in Kindler.exe's place, as an operator could, to see whether whatever
# comes next runs it. The service starts only on demand meanwhile: Wine starts the automatic ones
# whenever its server starts.
plant_kindler() {
  # Wine's sc.exe has no "config"; its service manager reads the registry when its server starts.
  wine_output reg add "$service_key" /v Start /t REG_DWORD /d 3 /f >/dev/null
  wineserver --wait
  rm -f "$folder/fiscald-inicios.txt"
  touch "$folder/fiscald-fim.txt"
  cp "$issuer" "$folder/Kindler.exe"
}
planted_kindler_ran() { [ -e "$folder/fiscald-inicios.txt" ]; }

# Starts Kindler's service with the stand-in issuer in the folder; "starts" or "refuses" is what
# Kindler must do. The issuer is ended and its notes removed afterwards.
check_kindler() {
  cp "$issuer" "$folder/fiscald.exe"
  rm -f "$folder/fiscald-fim.txt" "$folder"/log/LogKindler*.txt
  local before
  before="$(issuer_starts_noted)"
  wine_output sc start VeltraNFCeStarter >/dev/null
  if [ "$1" = starts ]; then
    until_true 60 issuer_starts "$before" || fail "Kindler's service did not start the issuer from the folder"
    if kindler_refused; then fail "Kindler refused the installed folder"; fi
  else
    until_true 60 kindler_refused || fail "Kindler did not refuse a folder everybody may change"
    if issuer_starts "$before"; then fail "Kindler started the issuer from a folder everybody may change"; fi
  fi
  touch "$folder/fiscald-fim.txt"
  wineserver --wait
  rm -f "$folder/fiscald.exe" "$folder/fiscald-inicios.txt" "$folder/fiscald-fim.txt"
}

# A folder made under C:\ on Windows inherits the right of every user to change it.
mkdir -p "$folder"
chmod 0777 "$folder"
install
check_installed
grep -qF 'USUARIO_EMISSOR=NT AUTHORITY\LocalService' "$folder/Implantacao.ini" ||
  fail "the installed Implantacao.ini does not name the service's account as the issuer's"
check_kindler starts
chmod 0777 "$folder"
check_kindler refuses

# What an installation gathers while it runs: settings, the credentials filled in, logs, the issuer.
printf '[CONFIG]\r\nENDERECOAPI=http://127.0.0.1:8080/nfceapi\r\n' >"$folder/Oriel.ini"
printf '[API]\r\nCLIENTE=loja\r\n' >"$folder/Implantacao.ini"
mkdir -p "$folder/log"
echo "linha" >"$folder/log/Oriel20261218.txt"
echo "emissor" >"$folder/fiscald.exe"

say "installing again over an installation in use"
plant_kindler
install
if planted_kindler_ran; then fail "the installer ran the Kindler.exe it found in the folder"; fi
rm -f "$folder/fiscald-inicios.txt" "$folder/fiscald-fim.txt"
check_installed
mv "$folder/fiscald.exe" "$scratch/fiscald.exe"
check_kindler starts
mv "$scratch/fiscald.exe" "$folder/fiscald.exe"
grep -q "CLIENTE=loja" "$folder/Implantacao.ini" || fail "installing again replaced Implantacao.ini"

say "uninstalling silently"
plant_kindler
wine "$admin_windows\\Desinstalar.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller did not start"
# The uninstaller runs from a copy of itself in the temporary folder and returns at once.
wineserver --wait
if planted_kindler_ran; then fail "the uninstaller ran the Kindler.exe it found in the folder"; fi
rm -f "$folder/fiscald-inicios.txt" "$folder/fiscald-fim.txt"

# Wine starts the automatic services whenever its server starts, so Kindler may have run and
# written its own daily log: a log, kept like the others.
left="$(cd "$folder" && find . -mindepth 1 | grep -vE '^\./log/LogKindler[0-9]{8}\.txt$' | sort | tr '\n' ' ')"
expected="./Implantacao.ini ./Oriel.ini ./fiscald.exe ./log ./log/Oriel20261218.txt "
[ "$left" = "$expected" ] || fail "after uninstalling, the folder holds '$left' instead of '$expected'"
grep -q "CLIENTE=loja" "$folder/Implantacao.ini" || fail "uninstalling changed Implantacao.ini"
if wine_output sc query VeltraNFCeStarter | grep -q "SERVICE_NAME: VeltraNFCeStarter"; then
  fail "the service VeltraNFCeStarter is still registered"
fi
if wine_output sc query VeltraNFCeAtualizacao | grep -q "SERVICE_NAME: VeltraNFCeAtualizacao"; then
  fail "the service VeltraNFCeAtualizacao is still registered"
fi
[ ! -e "$admin" ] || fail "the administrators' folder is left: $(ls "$admin")"
if registry_value "$logon_key" Oriel >/dev/null; then fail "Oriel still starts at logon"; fi
if registry_value "$uninstall_key" UninstallString >/dev/null; then fail "Windows still lists Oriel"; fi

if [ "$failures" -gt 0 ]; then
  say "$failures checks failed"
  exit 1
fi
say "installed, installed again and uninstalled as expected"
