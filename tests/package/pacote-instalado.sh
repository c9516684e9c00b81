#!/usr/bin/env bash
# The Debian packages as a shop's machine gets them, on a throwaway root: the older layout (the
# operators' group writing the issuer's folder, the settings in it) installed and upgraded to the
# current one, Kindler run as its unit says, every way an operator or the service user could have
# made root follow a link or run their program, removal and purge, with what each step leaves
# checked. The throwaway root is a private mount and PID namespace with overlays over /etc, /var,
# /opt and /usr: the machine running the test is left as it was, and every process started inside
# ends with it.
#
#   pacote-instalado.sh PASTA_DOS_PROGRAMAS VERSAO PASTA_DOS_PACOTES
#
# Exits 77 (skipped) with the reason where the machine refuses what the test needs.
set -euo pipefail

readonly USUARIO=veltra
readonly PASTA=/opt/veltra/nfce
readonly CONFIG=/etc/veltra/nfce/Implantacao.ini
readonly UNIDADE=/lib/systemd/system/VeltraNFCeStarter.service
readonly HABILITADA=/etc/systemd/system/multi-user.target.wants/VeltraNFCeStarter.service
aqui="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/package/verificacoes.sh
. "$aqui/verificacoes.sh"
# shellcheck source=tests/package/pacotes.sh
. "$aqui/pacotes.sh"

dono() { [ "$(stat -c %U "$1" 2>/dev/null)" = "$2" ]; }
dono_e_modo() { [ "$(stat -c '%U:%G %a' "$1" 2>/dev/null)" = "$2" ]; }
contem() { grep -qF -- "$2" "$1" 2>/dev/null; }
ausente() { [ ! -e "$1" ] && [ ! -L "$1" ]; }
usuario_existe() { getent passwd "$USUARIO" >/dev/null; }
grupo_existe() { getent group "$USUARIO" >/dev/null; }
versao_instalada() { [ "$(dpkg-query -W -f='${Version}' oriel 2>/dev/null)" = "$1" ]; }
nada_do_usuario() { [ -z "$(find /etc /var /opt /usr -xdev -uid "$1" -print -quit 2>/dev/null)" ]; }
sem_sobreposicoes() { [ -z "$(dpkg-statoverride --list '/opt/veltra*'; dpkg-statoverride --list '/etc/veltra*')" ]; }
# As an account would run it at its desktop: its own groups, nothing of root's.
como() {
  local conta="$1"
  shift
  (cd / && setpriv --reuid="$conta" --regid="$conta" --init-groups --reset-env -- "$@")
}
instala() {
  DEBIAN_FRONTEND=noninteractive dpkg -i "$@" </dev/null >>"$trabalho/dpkg.log" 2>&1 ||
    { tail -n 30 "$trabalho/dpkg.log"; return 1; }
}
expurga() {
  DEBIAN_FRONTEND=noninteractive dpkg -P oriel-demo oriel </dev/null >>"$trabalho/dpkg.log" 2>&1 ||
    { tail -n 30 "$trabalho/dpkg.log"; return 1; }
}

# The settings a technician fills in, written in place: the file keeps its owner and mode.
preenche_implantacao() {
  local arquivo="$1"
  sed -e 's/^CLIENTE=$/CLIENTE=cliente-do-teste/' -e 's/^SEGREDO=$/SEGREDO=segredo-do-teste/' \
    -e 's/^USUARIO=$/USUARIO=usuario-do-teste/' -e 's/^SENHA=$/SENHA=senha-do-teste/' "$arquivo" >"$trabalho/Implantacao.ini"
  cat "$trabalho/Implantacao.ini" >"$arquivo"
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

# Every folder from / down to $1's own is root's and nobody else writes it, nor the file itself.
so_o_root_altera() {
  local caminho
  caminho="$(readlink -f "$1")"
  while :; do
    dono "$caminho" root || return 1
    [ $((8#$(stat -c %a "$caminho") & 8#022)) -eq 0 ] || return 1
    [ "$caminho" != / ] || return 0
    caminho="$(dirname "$caminho")"
  done
}

confere_instalado() {
  confere "the service user is a system user without login or home" \
    bash -c "getent passwd $USUARIO | awk -F: '\$3 < 1000 && \$6 == \"/nonexistent\" && \$7 ~ /nologin\$/' | grep -q ."
  confere "its home was not created" ausente /nonexistent
  confere "the service user has its own group" grupo_existe
  confere "the issuer's folder is the service user's, nobody else writes it" \
    dono_e_modo "$PASTA" "$USUARIO:$USUARIO 755"
  confere "the log folder: the service user's, the group writes in folders of its own" \
    dono_e_modo "$PASTA/log" "$USUARIO:$USUARIO 3770"
  confere "Oriel.ini: the service user's, the operators may edit it" dono_e_modo "$PASTA/Oriel.ini" "$USUARIO:$USUARIO 664"
  confere "the settings lie where only root writes, read by the issuer's group" \
    dono_e_modo "$CONFIG" "root:$USUARIO 640"
  confere "and their folder is root's" dono_e_modo "${CONFIG%/*}" "root:root 755"
  confere "the settings name the issuer's user" contem "$CONFIG" "USUARIO_EMISSOR=$USUARIO"
  confere "no settings are left in the issuer's folder" ausente "$PASTA/Implantacao.ini"
  local programa
  for programa in Oriel Kindler; do
    confere "$programa in the issuer's folder: nobody but its owners changes it" \
      bash -c "[ \"\$(stat -c '%a' $PASTA/$programa)\" = 755 ] && ! find $PASTA/$programa -perm /022 | grep -q ."
  done
  confere "ConfiguraBanco, which root runs, is a file only root can change" so_o_root_altera /usr/sbin/ConfiguraBanco
  confere "no link into the issuer's folder is left for root" \
    bash -c "! find /usr/sbin /usr/local/sbin -lname '$PASTA/*' | grep -q ."
  confere "the stand-in issuer comes from the demo package only" \
    bash -c "dpkg -S $PASTA/fiscald.exe | grep -q '^oriel-demo:' && ! dpkg -L oriel | grep -q fiscald"
  confere "Kindler's unit runs as the service user" contem "$UNIDADE" "User=$USUARIO"
  confere "the packaged unit is the one Kindler itself writes for that user" unidade_como_a_do_kindler
  confere "the demo's drop-in lets it start without PostgreSQL" \
    bash -c "! grep -h '^Requires=' /etc/systemd/system/VeltraNFCeStarter.service.d/banco.conf $UNIDADE | grep -q ."
  confere "Kindler's unit is enabled for the next boot" [ -L "$HABILITADA" ]
  confere "the update run is the service user's" \
    bash -c "grep -qx 'User=$USUARIO' /lib/systemd/system/VeltraNFCeAtualizacao.service && grep -q 'ExecStart=\"$PASTA/Oriel\" --atualizar' /lib/systemd/system/VeltraNFCeAtualizacao.service"
  confere "its timer is enabled" [ -L /etc/systemd/system/timers.target.wants/VeltraNFCeAtualizacao.timer ]
  confere "the polkit rule lets the group start those two units" \
    bash -c "grep -q 'isInGroup(\"veltra\")' /usr/share/polkit-1/rules.d/veltra-nfce.rules"
  confere "Oriel starts with the desktop session" contem /etc/xdg/autostart/oriel.desktop "Exec=$PASTA/Oriel"
  confere "only while it is installed" contem /etc/xdg/autostart/oriel.desktop "TryExec=$PASTA/Oriel"
  confere "Oriel is in the menu with its icon" contem /usr/share/applications/oriel.desktop "Icon=oriel"
  confere "the icon is installed" [ -s /usr/share/icons/hicolor/scalable/apps/oriel.svg ]
  for programa in man1/Oriel.1 man8/Kindler.8 man8/ConfiguraBanco.8 man8/fiscald.exe.8 man1/versoesd.1; do
    confere "manual page $programa" [ -s "/usr/share/man/$programa.gz" ]
  done
  confere "Oriel answers --version from the PATH" bash -c 'Oriel --version | grep -q "^Oriel "'
  confere "the dependencies come from the linked libraries" \
    bash -c "dpkg-query -W -f='\${Depends}' oriel | grep -q 'libc6' && dpkg-query -W -f='\${Depends}' oriel | grep -q 'libqt6'"
}

# What "Kindler -install -user=..." would write: the packaged unit with its database drop-in, but
# for the pointer to the manual.
unidade_como_a_do_kindler() {
  local pasta
  pasta="$(mktemp -d)"
  "$PASTA/Kindler" -install -silent -unitdir="$pasta" -user="$USUARIO" &&
    diff <(cat "$UNIDADE" /lib/systemd/system/VeltraNFCeStarter.service.d/banco.conf |
      grep -v -e '^Documentation=' -e '^#' -e '^$' -e '^\[' | sort) \
      <(grep -v -e '^$' -e '^\[' "$pasta/VeltraNFCeStarter.service" | sort)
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

# What root may not be led to change or remove: a file and a folder of root's like /etc/shadow and
# /etc/systemd/system (which adding and removing the user change themselves), and those two as
# far as their owner and mode go.
alvos() {
  stat -c '%n %U:%G %a' /etc/shadow /etc/systemd/system 2>&1
  stat -c '%n %U:%G %a %s %Y' /etc/vitima /etc/vitima.d 2>&1
  sha256sum /etc/vitima 2>&1 || true
}

# Root runs ConfiguraBanco (its manual says so): an operator must not be able to put another
# program in its place.
escalada_configurabanco() {
  echo "== an operator replaces ConfiguraBanco"
  local real
  real="$(readlink -f /usr/sbin/ConfiguraBanco)"
  como caixa1 sh -c 'novo="$(dirname "$1")/.novo" &&
    printf "#!/bin/sh\ntouch /etc/dono-da-maquina\n" >"$novo" && chmod 755 "$novo" && mv -f "$novo" "$1"' sh "$real" \
    2>/dev/null || true
  ConfiguraBanco --version >/dev/null 2>&1 || true
  confere "root ran no operator's program as ConfiguraBanco" ausente /etc/dono-da-maquina
  confere "ConfiguraBanco is still the packaged one" nao bash -c "dpkg -V oriel | grep -q ConfiguraBanco"
}

# Links where an operator (or the service user) could put them before a reinstall, and a reinstall
# after a purge that left the maker's files and so the folder, with the operators' group made
# again beforehand: dpkg-statoverride and the scripts must follow none.
escalada_statoverride() {
  echo "== links planted before a reinstall"
  local antes
  antes="$(alvos)"
  como "$USUARIO" sh -c "cd $PASTA && ln -sfn /etc/vitima Implantacao.ini && ln -sfn /etc/vitima Oriel.ini && \
    rm -rf VERSOES_N VERSOES_OLD && ln -s /etc/vitima.d VERSOES_N && ln -s /etc/vitima.d VERSOES_OLD"
  como caixa1 sh -c "cd $PASTA && { ln -sfn /etc/vitima Implantacao.ini; mv -f log log.velho && ln -s /etc/vitima.d log; }" \
    2>/dev/null || true
  instala "$pacotes/oriel_${atual}_$arq.deb" "$pacotes/oriel-demo_${atual}_$arq.deb"
  confere "the reinstall changed nothing the links point to" [ "$(alvos)" = "$antes" ]
  confere "Oriel.ini is a file of the service user again" dono_e_modo "$PASTA/Oriel.ini" "$USUARIO:$USUARIO 664"

  echo "== links planted before a reinstall after a purge"
  echo "arquivo do fabricante" >"$PASTA/emissor-do-fabricante.dat"
  expurga
  confere "the maker's file kept the folder" [ -d "$PASTA" ]
  addgroup --system --quiet "$USUARIO"
  adduser --quiet caixa1 "$USUARIO"
  como caixa1 sh -c "cd $PASTA && ln -s /etc/vitima.d log; ln -s /etc/vitima Implantacao.ini; \
    ln -s /etc/vitima Oriel.ini; ln -s /etc/vitima.d VERSOES_N" 2>/dev/null || true
  instala "$pacotes/oriel_${atual}_$arq.deb" "$pacotes/oriel-demo_${atual}_$arq.deb"
  confere "the install changed nothing the links point to" [ "$(alvos)" = "$antes" ]
  confere "the log folder is a folder of the service user" dono_e_modo "$PASTA/log" "$USUARIO:$USUARIO 3770"
  confere "the settings were made anew where only root writes" dono_e_modo "$CONFIG" "root:$USUARIO 640"
  rm -f "$PASTA/emissor-do-fabricante.dat"
}

# The settings replaced by a link to a file of root's: the purge must remove the link at most.
escalada_expurgo() {
  echo "== the settings replaced by a link, then a purge with the programs running"
  local antes
  antes="$(alvos)"
  como caixa1 sh -c "ln -sfn /etc/vitima '$CONFIG' || ln -sfn /etc/vitima '$PASTA/Implantacao.ini'" 2>/dev/null || true
  como "$USUARIO" sh -c "ln -sfn /etc/vitima '$CONFIG' 2>/dev/null; ln -sfn /etc/vitima '$PASTA/Implantacao.ini'"
  confere "no other account could replace the settings" [ ! -L "$CONFIG" ]
  # Programs running: the issuer and an update run's Oriel as the service user, an operator's Oriel.
  printf '[SERVIDOR]\nPORTA=0\n' >"$PASTA/fiscald.ini"
  rm -f "$PASTA/fiscald.porta"
  inicia_como_o_systemd >/dev/null 2>&1 || true
  confere "the issuer runs" espera test -s "$PASTA/fiscald.porta"
  (cd / && exec setsid setpriv --reuid="$USUARIO" --regid="$USUARIO" --init-groups -- "$PASTA/Oriel" </dev/null >/dev/null 2>&1 &)
  (cd / && exec setsid setpriv --reuid=caixa1 --regid=caixa1 --init-groups -- "$PASTA/Oriel" </dev/null >/dev/null 2>&1 &)
  local uid
  uid="$(id -u "$USUARIO")"
  confere "the purge ends well" expurga
  confere "the purge changed nothing the link points to" [ "$(alvos)" = "$antes" ]
  confere "no process of the service user is left" espera bash -c "! pgrep -u $uid >/dev/null"
  confere "no program of the folder is left running" espera bash -c "! pgrep -x fiscald.exe >/dev/null && ! pgrep -x Oriel >/dev/null"
  confere "the service user is gone" nao usuario_existe
  confere "its group is gone" nao grupo_existe
  confere "no file is left with its id" nada_do_usuario "$uid"
}

# An install of the layout before this one, with what its operators left in the folder.
instala_layout_antigo() {
  echo "== install the older layout ($atual~antigo)"
  instala "$pacotes/oriel_${atual}~antigo_$arq.deb" "$pacotes/oriel-demo_${atual}~antigo_$arq.deb"
  adduser --quiet caixa1 "$USUARIO"
  preenche_implantacao "$PASTA/Implantacao.ini"
  como caixa1 sh -c "printf '[CONFIG]\nGERARLOG=1\n' >$PASTA/Oriel.ini && mkdir -m 700 $PASTA/VERSOES_N && \
    echo 'linha do operador' >$PASTA/log/LogOriel20260101.txt"
}

dentro() {
  trabalho="$1" pacotes="$2" atual="$3"
  local d
  for d in etc var opt usr; do
    mkdir -p "$trabalho/camadas/$d/alto" "$trabalho/camadas/$d/trabalho"
    mount -t overlay overlay \
      -o "lowerdir=/$d,upperdir=$trabalho/camadas/$d/alto,workdir=$trabalho/camadas/$d/trabalho" "/$d" ||
      pula "this machine refuses overlay mounts over /$d"
  done
  # No service manager of the machine is reachable from here.
  if [ -d /run/systemd ]; then mount -t tmpfs tmpfs /run/systemd; fi
  arq="$(dpkg --print-architecture)"
  useradd --no-create-home caixa1  # /home is not part of the throwaway root
  echo "conteúdo da vítima" >/etc/vitima
  chmod 600 /etc/vitima
  mkdir -m 700 /etc/vitima.d

  local antigo=0
  if [ -f "$pacotes/oriel_${atual}~antigo_$arq.deb" ]; then
    antigo=1
    instala_layout_antigo
  else
    echo "SKIPPED: the upgrade from the older layout (no history to build it from)"
  fi

  echo "== install $atual"
  instala "$pacotes/oriel_${atual}_$arq.deb" "$pacotes/oriel-demo_${atual}_$arq.deb"
  confere "version $atual installed" versao_instalada "$atual"
  [ "$antigo" -eq 1 ] || { adduser --quiet caixa1 "$USUARIO"; preenche_implantacao "$CONFIG"; }
  confere_instalado
  if [ "$antigo" -eq 1 ]; then
    confere "the filled-in settings moved to /etc/veltra/nfce" contem "$CONFIG" "CLIENTE=cliente-do-teste"
    confere "dpkg keeps the settings' old place only to forget it" \
      bash -c "dpkg-query -W -f='\${Conffiles}' oriel | grep '$PASTA/Implantacao.ini' | grep -q 'remove-on-upgrade\$'"
    confere "no copy of the example was left beside them" ausente "$CONFIG.dpkg-new"
    confere "Oriel.ini kept what the operator wrote" contem "$PASTA/Oriel.ini" "GERARLOG=1"
    confere "the log kept the operator's line" contem "$PASTA/log/LogOriel20260101.txt" "linha do operador"
    confere "no record of the updates is left another account's" \
      bash -c "! find $PASTA -maxdepth 1 \( -name VERSOES_N -o -name VERSOES_OLD \) ! -user $USUARIO | grep -q ."
  fi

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
  porta="$(cat "$PASTA/fiscald.porta" 2>/dev/null || true)"
  confere "the issuer read the settings in /etc/veltra/nfce as the service user" bash -c \
    "curl -s -u 'cliente-do-teste:segredo-do-teste' --data-urlencode 'client=cliente-do-teste' \
      --data-urlencode 'username=usuario-do-teste' --data-urlencode 'password=senha-do-teste' \
      --data-urlencode 'grant_type=password' 'http://127.0.0.1:$porta/nfceapi/oauth/token' | grep -q access_token"
  if [ -n "$pid" ]; then
    kill "$pid"
    confere "the issuer ends on SIGTERM" espera ausente "/proc/$pid"
  fi

  escalada_configurabanco

  echo "== remove"
  DEBIAN_FRONTEND=noninteractive dpkg -r oriel-demo oriel </dev/null >>"$trabalho/dpkg.log" 2>&1
  for d in Oriel Kindler fiscald.exe; do
    confere "$d removed" ausente "$PASTA/$d"
  done
  confere "ConfiguraBanco removed" ausente /usr/sbin/ConfiguraBanco
  confere "the links in the PATH removed" ausente /usr/bin/Oriel
  confere "the unit removed" ausente "$UNIDADE"
  confere "the settings kept" contem "$CONFIG" "CLIENTE=cliente-do-teste"
  confere "Oriel.ini kept" [ -f "$PASTA/Oriel.ini" ]
  confere "the logs kept" [ -f "$log_kindler" ]
  confere "the service user kept" usuario_existe
  instala "$pacotes/oriel_${atual}_$arq.deb" "$pacotes/oriel-demo_${atual}_$arq.deb"
  confere "a reinstall finds the settings" contem "$CONFIG" "CLIENTE=cliente-do-teste"

  escalada_statoverride
  escalada_expurgo

  confere "the issuer's folder is gone" ausente /opt/veltra
  confere "the settings' folder is gone" ausente /etc/veltra
  confere "no ownership override is left" sem_sobreposicoes
  confere "the autostart entry is gone" ausente /etc/xdg/autostart/oriel.desktop
  confere "the unit is no longer enabled" ausente "$HABILITADA"
  confere "dpkg knows no trace of the packages" bash -c "! dpkg-query -W -f='\${Status}' oriel oriel-demo 2>/dev/null | grep -q ."

  conclui
}

executa_dentro_se_pedido "$@"

exige_maquina_para_pacotes "$@"
atual="$versao"
unshare --mount --pid --fork --mount-proc true 2>/dev/null || pula "this machine refuses private mount and PID namespaces"
constroi_pacotes "$programas" "$versao" "$pacotes"

trabalho="$(mktemp -d)"
trap 'rm -rf "$trabalho"' EXIT
codigo=0
unshare --mount --pid --fork --mount-proc --propagation private \
  bash "$0" --dentro "$trabalho" "$pacotes" "$atual" || codigo=$?
confere "the machine has no service user afterwards" nao usuario_existe
confere "nor the issuer's folder" ausente /opt/veltra
[ "$codigo" -eq 0 ] && [ "$falhas" -eq 0 ] || exit $((codigo == 77 ? 77 : 1))
