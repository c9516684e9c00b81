#!/usr/bin/env bash
# The Debian packages as a shop's machine gets them: built twice from the same programs (an older
# and the current version), then, on a throwaway root, installed, upgraded, run as Kindler's unit
# says, removed and purged, with what each step leaves behind checked. The throwaway root is a
# private mount and PID namespace with overlays over /etc, /var, /opt and /usr: the machine
# running the test is left as it was, and every process started inside ends with it.
#
#   pacote-instalado.sh PASTA_DOS_PROGRAMAS VERSAO
#
# Exits 77 (skipped) with the reason where the machine refuses what the test needs.
set -euo pipefail

readonly USUARIO=veltra
readonly PASTA=/opt/veltra/nfce
readonly UNIDADE=/lib/systemd/system/VeltraNFCeStarter.service
readonly HABILITADA=/etc/systemd/system/multi-user.target.wants/VeltraNFCeStarter.service

pula() {
  echo "SKIPPED: $*"
  exit 77
}

falhas=0
confere() {
  local descricao="$1"
  shift
  if "$@"; then
    echo "ok    $descricao"
  else
    echo "FAIL  $descricao"
    falhas=$((falhas + 1))
  fi
}

dono() { [ "$(stat -c %U "$1" 2>/dev/null)" = "$2" ]; }
dono_e_modo() { [ "$(stat -c '%U:%G %a' "$1" 2>/dev/null)" = "$2" ]; }
contem() { grep -qF -- "$2" "$1" 2>/dev/null; }
ausente() { [ ! -e "$1" ] && [ ! -L "$1" ]; }
usuario_existe() { getent passwd "$USUARIO" >/dev/null; }
grupo_existe() { getent group "$USUARIO" >/dev/null; }
versao_instalada() { [ "$(dpkg-query -W -f='${Version}' oriel 2>/dev/null)" = "$1" ]; }
nada_do_usuario() { [ -z "$(find /etc /var /opt /usr -xdev -uid "$1" -print -quit 2>/dev/null)" ]; }
sem_sobreposicoes() { [ -z "$(dpkg-statoverride --list '/opt/veltra*')" ]; }

# The settings a technician fills in after the install.
preenche_implantacao() {
  sed -e 's/^CLIENTE=$/CLIENTE=cliente-do-teste/' -e 's/^SEGREDO=$/SEGREDO=segredo-do-teste/' \
    -e 's/^USUARIO=$/USUARIO=usuario-do-teste/' -e 's/^SENHA=$/SENHA=senha-do-teste/' \
    "$PASTA/Implantacao.ini" >"$1/Implantacao.ini"
  cat "$1/Implantacao.ini" >"$PASTA/Implantacao.ini"  # in place: the file keeps its owner and mode
}

processo_emissor() {
  local comm
  for comm in /proc/[0-9]*/comm; do
    if [ "$(cat "$comm" 2>/dev/null)" = "fiscald.exe" ]; then
      basename "$(dirname "$comm")"
      return 0
    fi
  done
  return 1
}

espera() {  # up to 30 s for a condition that another process brings about
  local limite=$((SECONDS + 30))
  until "$@"; do
    [ $SECONDS -lt $limite ] || return 1
    sleep 0.2
  done
}

confere_instalado() {
  confere "the service user is a system user without login or home" \
    bash -c "getent passwd $USUARIO | awk -F: '\$3 < 1000 && \$6 == \"/nonexistent\" && \$7 ~ /nologin\$/' | grep -q ."
  confere "its home was not created" ausente /nonexistent
  confere "the service user has its own group" grupo_existe
  confere "the issuer's folder belongs to the service user, its group may write it" \
    dono_e_modo "$PASTA" "$USUARIO:$USUARIO 2770"
  confere "the log folder likewise" dono_e_modo "$PASTA/log" "$USUARIO:$USUARIO 2770"
  confere "Implantacao.ini is written by root, read by the issuer's group, not by others" \
    dono_e_modo "$PASTA/Implantacao.ini" "root:$USUARIO 640"
  confere "Implantacao.ini names the issuer's user" contem "$PASTA/Implantacao.ini" "USUARIO_EMISSOR=$USUARIO"
  local programa
  for programa in Oriel Kindler ConfiguraBanco; do
    confere "$programa is root's, in the issuer's folder" dono_e_modo "$PASTA/$programa" "root:root 755"
  done
  confere "the stand-in issuer comes from the demo package only" \
    bash -c "dpkg -S $PASTA/fiscald.exe | grep -q '^oriel-demo:' && ! dpkg -L oriel | grep -q fiscald"
  confere "Kindler's unit runs as the service user" contem "$UNIDADE" "User=$USUARIO"
  confere "the packaged unit is the one Kindler itself writes for that user" unidade_como_a_do_kindler
  confere "Kindler's unit is enabled for the next boot" [ -L "$HABILITADA" ]
  confere "Oriel starts with the desktop session" contem /etc/xdg/autostart/oriel.desktop "Exec=$PASTA/Oriel"
  confere "Oriel is in the menu with its icon" contem /usr/share/applications/oriel.desktop "Icon=oriel"
  confere "the icon is installed" [ -s /usr/share/icons/hicolor/scalable/apps/oriel.svg ]
  for programa in man1/Oriel.1 man8/Kindler.8 man8/ConfiguraBanco.8; do
    confere "manual page $programa" [ -s "/usr/share/man/$programa.gz" ]
  done
  confere "Oriel answers --version from the PATH" bash -c 'Oriel --version | grep -q "^Oriel "'
  confere "the dependencies come from the linked libraries" \
    bash -c "dpkg-query -W -f='\${Depends}' oriel | grep -q 'libc6' && dpkg-query -W -f='\${Depends}' oriel | grep -q 'libqt6'"
}

# What "Kindler -install -user=..." would write, but for the packaged unit's pointer to the manual.
unidade_como_a_do_kindler() {
  local pasta
  pasta="$(mktemp -d)"
  "$PASTA/Kindler" -install -silent -unitdir="$pasta" -user="$USUARIO" &&
    diff <(grep -v '^Documentation=' "$UNIDADE") "$pasta/VeltraNFCeStarter.service"
  local codigo=$?
  rm -rf "$pasta"
  return $codigo
}

# As systemd starts the unit: its user and group, the environment emptied, from /.
inicia_como_o_systemd() {
  local usuario grupo comando
  usuario="$(sed -n 's/^User=//p' "$UNIDADE")"
  grupo="$(sed -n 's/^Group=//p' "$UNIDADE")"
  comando="$(sed -n 's/^ExecStart=//p' "$UNIDADE" | tr -d '"')"
  (cd / && setpriv --reuid="$usuario" --regid="$grupo" --init-groups -- env -i PATH=/usr/bin:/bin "$comando")
}

dentro() {
  local trabalho="$1" pacotes="$2" anterior="$3" atual="$4"
  local d
  for d in etc var opt usr; do
    mkdir -p "$trabalho/camadas/$d/alto" "$trabalho/camadas/$d/trabalho"
    mount -t overlay overlay \
      -o "lowerdir=/$d,upperdir=$trabalho/camadas/$d/alto,workdir=$trabalho/camadas/$d/trabalho" "/$d" ||
      pula "this machine refuses overlay mounts over /$d"
  done
  # No service manager of the machine is reachable from here.
  if [ -d /run/systemd ]; then mount -t tmpfs tmpfs /run/systemd; fi
  export DEBIAN_FRONTEND=noninteractive
  local arq
  arq="$(dpkg --print-architecture)"

  echo "== install $anterior"
  dpkg -i "$pacotes/oriel_${anterior}_$arq.deb" "$pacotes/oriel-demo_${anterior}_$arq.deb" </dev/null
  confere "version $anterior installed" versao_instalada "$anterior"
  confere_instalado
  local uid
  uid="$(id -u "$USUARIO")"
  preenche_implantacao "$trabalho"
  printf '[CONFIG]\nGERARLOG=1\n' >"$PASTA/Oriel.ini"
  echo "linha do operador" >"$PASTA/log/LogOriel20260101.txt"

  echo "== upgrade to $atual"
  dpkg -i "$pacotes/oriel_${atual}_$arq.deb" "$pacotes/oriel-demo_${atual}_$arq.deb" </dev/null
  confere "version $atual installed" versao_instalada "$atual"
  confere_instalado
  confere "the service user kept its id" [ "$(id -u "$USUARIO")" = "$uid" ]
  confere "the filled-in Implantacao.ini was kept" contem "$PASTA/Implantacao.ini" "CLIENTE=cliente-do-teste"
  confere "no copy of the example was left beside it" ausente "$PASTA/Implantacao.ini.dpkg-new"
  confere "Oriel.ini was kept" contem "$PASTA/Oriel.ini" "GERARLOG=1"

  echo "== Kindler started as its unit says"
  printf '[SERVIDOR]\nPORTA=0\n' >"$PASTA/fiscald.ini"  # any free port: the machine's 8080 is not ours
  confere "Kindler ends with 0" inicia_como_o_systemd
  confere "the issuer opened its port" espera test -s "$PASTA/fiscald.porta"
  local pid="" porta
  pid="$(processo_emissor || true)"
  confere "the issuer runs as the service user" dono "/proc/${pid:-nenhum}" "$USUARIO"
  local log_kindler
  log_kindler="$(find "$PASTA/log" -name 'LogKindler*.txt' -print -quit)"
  confere "Kindler's log belongs to the service user" dono "$log_kindler" "$USUARIO"
  confere "Kindler's log names the issuer it started" contem "$log_kindler" "Executando API: $PASTA/fiscald.exe"
  confere "and a start above 32" \
    bash -c "sed -n 's/.*Retorno: \([0-9]*\).*/\1/p' '$log_kindler' | awk '\$1 > 32' | grep -q ."
  porta="$(cat "$PASTA/fiscald.porta" 2>/dev/null || true)"
  confere "the issuer read the credentials as the service user" bash -c \
    "curl -s -u 'cliente-do-teste:segredo-do-teste' --data-urlencode 'client=cliente-do-teste' \
      --data-urlencode 'username=usuario-do-teste' --data-urlencode 'password=senha-do-teste' \
      --data-urlencode 'grant_type=password' 'http://127.0.0.1:$porta/nfceapi/oauth/token' | grep -q access_token"
  if [ -n "$pid" ]; then
    kill "$pid"
    confere "the issuer ends on SIGTERM" espera ausente "/proc/$pid"
  fi

  echo "== remove"
  dpkg -r oriel-demo oriel </dev/null
  for d in Oriel Kindler ConfiguraBanco fiscald.exe; do
    confere "$d removed" ausente "$PASTA/$d"
  done
  confere "the links in the PATH removed" ausente /usr/bin/Oriel
  confere "the unit removed" ausente "$UNIDADE"
  confere "the settings kept" contem "$PASTA/Implantacao.ini" "CLIENTE=cliente-do-teste"
  confere "Oriel.ini kept" [ -f "$PASTA/Oriel.ini" ]
  confere "the logs kept" bash -c "[ -f '$PASTA/log/LogOriel20260101.txt' ] && [ -f '$log_kindler' ]"
  confere "the service user kept" usuario_existe

  echo "== purge"
  dpkg -P oriel-demo oriel </dev/null
  confere "the issuer's folder is gone" ausente /opt/veltra
  confere "the service user is gone" bash -c "! getent passwd $USUARIO >/dev/null"
  confere "its group is gone" bash -c "! getent group $USUARIO >/dev/null"
  confere "no ownership override is left" sem_sobreposicoes
  confere "the autostart entry is gone" ausente /etc/xdg/autostart/oriel.desktop
  confere "the unit is no longer enabled" ausente "$HABILITADA"
  confere "dpkg knows no trace of the packages" bash -c "! dpkg-query -W -f='\${Status}' oriel oriel-demo 2>/dev/null | grep -q ."
  confere "no file is left with the service user's id" nada_do_usuario "$uid"

  echo "$falhas failed"
  [ "$falhas" -eq 0 ]
}

if [ "${1:-}" = "--dentro" ]; then
  shift
  dentro "$@"
  exit
fi

[ $# -eq 2 ] || { sed -n 's/^#   //p' "$0" >&2; exit 2; }
programas="$1"
atual="$2"
anterior="$atual~anterior"
raiz="$(cd "$(dirname "$0")/../.." && pwd)"

[ "$(id -u)" -eq 0 ] || pula "installing packages on a throwaway root needs root"
if ! command -v dh >/dev/null || ! command -v dpkg-buildpackage >/dev/null; then
  pula "debhelper is not installed (scripts/setup.sh installs it)"
fi
if usuario_existe || [ -e /opt/veltra ] || dpkg-query -W -f='${Status}' oriel 2>/dev/null | grep -q installed; then
  pula "this machine already has the package, its user or its folder"
fi
unshare --mount --pid --fork --mount-proc true 2>/dev/null || pula "this machine refuses private mount and PID namespaces"

trabalho="$(mktemp -d)"
trap 'rm -rf "$trabalho"' EXIT
# Quick to build: the programs as the build left them, lightly compressed.
export DEB_BUILD_OPTIONS="nostrip noautodbgsym" DPKG_DEB_COMPRESSOR_TYPE=gzip DPKG_DEB_COMPRESSOR_LEVEL=1
for versao in "$anterior" "$atual"; do
  "$raiz/scripts/package.sh" --binarios "$programas" --versao "$versao" --saida "$trabalho/pacotes" --sem-lintian \
    >"$trabalho/package-$versao.log" 2>&1 || { cat "$trabalho/package-$versao.log"; exit 1; }
done

codigo=0
unshare --mount --pid --fork --mount-proc --propagation private \
  bash "$0" --dentro "$trabalho" "$trabalho/pacotes" "$anterior" "$atual" || codigo=$?
confere "the machine has no service user afterwards" bash -c "! getent passwd $USUARIO >/dev/null"
confere "nor the issuer's folder" ausente /opt/veltra
[ "$codigo" -eq 0 ] && [ "$falhas" -eq 0 ] || exit $((codigo == 77 ? 77 : 1))
