#!/usr/bin/env bash
# A shop's day with the installed packages, where systemd, D-Bus, polkit and PostgreSQL are the real
# ones: a container booted over an overlay of this machine's root. Two operators, caixa1 and
# caixa2, in the issuer's group; the issuer started at boot as its unit says; updates applied by the
# service user when an operator or the timer asks the service manager; a reboot; a purge with the
# programs running. The machine running the test is left as it was.
#
#   dia-da-loja.sh PASTA_DOS_PROGRAMAS VERSAO PASTA_DOS_PACOTES
#
# Exits 77 (skipped) with the reason where the machine refuses the container.
set -euo pipefail

readonly PASTA=/opt/veltra/nfce
readonly CONFIG=/etc/veltra/nfce/Implantacao.ini
readonly SITE=/srv/site-de-versoes
aqui="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/package/conteiner.sh
. "$aqui/conteiner.sh"
# shellcheck source=tests/package/verificacoes.sh
. "$aqui/verificacoes.sh"
# shellcheck source=tests/package/pacotes.sh
. "$aqui/pacotes.sh"
# shellcheck source=scripts/lib/stand-ins.sh
. "$aqui/../../scripts/lib/stand-ins.sh"

c() { conteiner_executa "$@"; }

# The token the issuer gives for the shop's credentials: it answers, and read them as its user.
emissor_responde() {
  c curl -s -m 5 -u 'cliente-da-loja:segredo-da-loja' --data-urlencode 'client=cliente-da-loja' \
    --data-urlencode 'username=usuario-da-loja' --data-urlencode 'password=senha-da-loja' \
    --data-urlencode 'grant_type=password' http://127.0.0.1:8080/nfceapi/oauth/token 2>/dev/null | grep -q access_token
}
finaliza_emissor() {
  local token
  token="$(c curl -s -m 5 -u 'cliente-da-loja:segredo-da-loja' --data-urlencode 'client=cliente-da-loja' \
    --data-urlencode 'username=usuario-da-loja' --data-urlencode 'password=senha-da-loja' \
    --data-urlencode 'grant_type=password' http://127.0.0.1:8080/nfceapi/oauth/token |
    sed -n 's/.*"access_token" *: *"\([^"]*\)".*/\1/p')"
  c curl -s -m 5 -o /dev/null -d '' -H 'Content-Type: application/json' -H "Authorization: Bearer $token" \
    http://127.0.0.1:8080/nfceapi/api/finalizarApi || true
}
# Exactly one issuer, the service user's, and it answers.
emissor_e_do_servico() {
  [ "$(c ps -o user= -C fiscald.exe | tr -d ' ' | tr '\n' ' ')" = "veltra " ] && emissor_responde
}
sem_emissor() { nao c pgrep -x fiscald.exe >/dev/null; }

# Kindler's unit started at this boot, after the database was up, and ended well.
iniciado_depois_do_banco() {
  local kindler banco
  kindler="$(c systemctl show -P ExecMainStartTimestampMonotonic VeltraNFCeStarter)"
  banco="$(c systemctl show -P ActiveEnterTimestampMonotonic postgresql.service)"
  [ "$(c systemctl show -P Result VeltraNFCeStarter)" = success ] && [ "${kindler:-0}" -gt 0 ] &&
    [ "${banco:-0}" -gt 0 ] && [ "$kindler" -ge "$banco" ]
}

dono_e_modo_dentro() { [ "$(c stat -c '%U:%G %a' "$1")" = "$2" ]; }

# The stand-in issuer's state: the version it reports, and any hour good for an update.
estado_do_emissor() {
  c sh -c "cat >$PASTA/fiscald-estado.json && chown veltra:veltra $PASTA/fiscald-estado.json" <<JSON
{"versao": "$1", "melhorHorarioAtualizacaoSistema": "00:00:00", "processosEmExecucao": false, "processos": "",
 "filiais": [{"cnpj": "11222333000181", "empresa": "Loja Centro", "statusEmissao": 1, "tipoAmbiente": 2,
   "vencimentoCertificado": "31/12/2027", "quantidadeNotasContingencia": 0}]}
JSON
}

# The stand-in update site, run inside as a service of its own on free loopback ports.
prepara_site() {
  c mkdir -p "$SITE/documentos/fiscald"
  c systemd-run --quiet --unit=site-de-versoes -p WorkingDirectory="$SITE" -p StandardOutput="file:$SITE/versoesd.out" \
    /opt/veltra/demo/versoesd --folder "$SITE" --port 0 --download-port 0
  espera c grep -q "^https listening on 127.0.0.1:" "$SITE/versoesd.out" || return 1
  # What the service user's update run reads of the site: its CA.
  c chmod 0644 "$SITE/versoesd-ca.pem"
  c cp "$PASTA/fiscald.exe" "$SITE/fiscald-original.exe"
}
# The [ATUALIZACAO] settings for that site, read from inside through the overlay.
configuracao_do_site() {
  site_soap_port="$(c sed -n 's/^listening on 127.0.0.1://p' "$SITE/versoesd.out" | head -n 1)"
  site_download_port="$(c sed -n 's/^https listening on 127.0.0.1://p' "$SITE/versoesd.out" | head -n 1)"
  update_settings "$CONTEINER_PASTA/raiz$SITE" "$SITE/versoesd-ca.pem"
}
publica_arquivo() {
  c sh -c "cat >$SITE/versoesd-publicacoes.json" <<JSON
{"publicacoes": [
  {"grupo": 10, "complemento": "ATUALIZACAO_API", "versao": "$1", "descricao": "fiscald", "nome": "fiscald.exe"}
]}
JSON
}
# A new issuer: the stand-in, told apart by a mark at its end.
publica() {
  c sh -c "cat $SITE/fiscald-original.exe && printf '\n%s\n' '$2'" | c sh -c "cat >$SITE/documentos/fiscald/fiscald.exe"
  publica_arquivo "$1"
}
# One that never answers.
publica_quebrada() {
  c sh -c "printf '#!/bin/sh\nexit 1\n' >$SITE/documentos/fiscald/fiscald.exe"
  publica_arquivo "$1"
}
instalado() { c grep -aqx "$1" "$PASTA/fiscald.exe"; }
# What the last update run said, where a step after it failed.
mostra_atualizacao() {
  c journalctl -q -u VeltraNFCeAtualizacao -n 15 --no-pager | sed 's/^/      /'
  c sh -c "ls -la $PASTA/log $PASTA/VERSOES_N $PASTA/VERSOES_OLD; cat $PASTA/VERSOES_OLD/*.estado; find $PASTA/log -name 'LogOriel*' -newer $SITE/versoesd-publicacoes.json \
    -exec tail -n 25 {} +" | sed 's/^/      /'
}
# The version before the broken one is back, once the run has seen the broken one fail; only
# worth waiting for where that version was installed.
rolou_de_volta() { [ "$proximo_instalado" = 1 ] && espera_ate 120 instalado "$1"; }
instalado_ou_mostra() { instalado "$1" || { mostra_atualizacao; return 1; }; }

# Oriel's switch for one update cycle, which the update unit runs.
ciclo_unico_disponivel() { c "$PASTA/Oriel" --help | grep -q -- '--atualizar'; }
# The account's systemctl start of the unit is let through by polkit (whatever the run then does).
pode_iniciar() {
  local antes
  antes="$(c systemctl show -P InvocationID "$2")"
  ! conteiner_como "$1" systemctl start "$2" 2>&1 | grep -q -i -e 'authentication' -e 'access denied' &&
    [ "$(c systemctl show -P InvocationID "$2")" != "$antes" ]
}

atualizacao_terminou_bem() {
  [ "$(c systemctl show -P Result VeltraNFCeAtualizacao)" = success ] &&
    [ "$(c systemctl show -P ExecMainStatus VeltraNFCeAtualizacao)" = 0 ]
}
# The timer, as if its hour had come: it fires a second after it is started again.
dispara_o_timer() {
  ultima_atualizacao="$(c systemctl show -P InvocationID VeltraNFCeAtualizacao)"
  c mkdir -p /run/systemd/system/VeltraNFCeAtualizacao.timer.d
  c sh -c 'printf "[Timer]\nOnCalendar=\nOnActiveSec=1s\nRandomizedDelaySec=0\n" >/run/systemd/system/VeltraNFCeAtualizacao.timer.d/agora.conf'
  c systemctl daemon-reload
  c systemctl restart VeltraNFCeAtualizacao.timer
}
atualizacao_rodou_de_novo() {
  [ "$(c systemctl show -P InvocationID VeltraNFCeAtualizacao)" != "$ultima_atualizacao" ] &&
    case "$(c systemctl show -P ActiveState VeltraNFCeAtualizacao)" in inactive | failed) true ;; *) false ;; esac
}

# Oriel in the operator's session, without a display, as a service of its own inside.
oriel_do_operador() {
  c systemctl stop "oriel-$1" >/dev/null 2>&1 || true
  c systemd-run --quiet --collect --unit="oriel-$1" --uid="$1" --gid="$1" -p KillMode=process "$PASTA/Oriel"
}
# The operator's Oriel wrote, in a log only that operator owns, that the issuer answered.
viu_o_emissor() {
  [ -n "$(c find "$PASTA/log" -name 'LogOriel*' -user "$1" -exec grep -l 'TStatusAPI.Disponivel' {} +)" ]
}
# ...and no log file with Oriel's lines belongs to anyone but an operator who wrote them.
linhas_do_operador() {
  viu_o_emissor "$1" && [ -z "$(c sh -c "find '$PASTA/log' -name 'LogOriel*' -exec grep -l 'TStatusAPI.Disponivel' {} + |
    xargs -r stat -c %U" | sort -u | grep -vx -e caixa1 -e caixa2)" ]
}
le_log_de_outro() {
  local arquivo
  for arquivo in $(c find "$PASTA/log" -name 'LogOriel*' -user "$2"); do
    conteiner_como "$1" cat "$arquivo" 2>/dev/null | grep -q . && return 0
  done
  return 1
}

# What an operator could replace of what the service user or root runs: nothing but Oriel.ini and
# its own log. An attempt is made as well, besides asking.
operador_nao_substitui() {
  local gravaveis
  gravaveis="$(conteiner_como "$1" sh -c '
    for caminho in $(find "$1" /usr/lib/oriel /etc/veltra /lib/systemd/system/VeltraNFCe* /usr/share/polkit-1/rules.d \
        -xdev -path "$1/log" -prune -o -print) / /opt /opt/veltra /usr /usr/lib /usr/sbin "$1/log"; do
      [ "$caminho" = "$1/Oriel.ini" ] || [ ! -w "$caminho" ] || [ "$caminho" = "$1/log" ] || echo "$caminho"
    done
    cp /bin/true "$1/fiscald.exe" 2>/dev/null && echo "$1/fiscald.exe (replaced)"
    ln -s /bin/true "$1/outro" 2>/dev/null && echo "$1/outro (created)"
    mv "$1/VERSOES_OLD" "$1/x" 2>/dev/null && echo "$1/VERSOES_OLD (moved)"
    true' sh "$PASTA")"
  [ -z "$gravaveis" ] || { echo "      writable by $1: $gravaveis"; return 1; }
}

nao_gravavel_por_outros() {
  local dono modo
  read -r dono modo < <(c stat -c '%U %a' "$1")
  [ "$dono" = veltra ] || [ "$dono" = root ] || return 1
  [ $((8#$modo & 8#022)) -eq 0 ] && [ $((8#$modo & 8#111)) -eq $((8#111)) ]
}

um_so_emissor_por() {
  local primeiro limite=$((SECONDS + $1))
  primeiro="$(c pgrep -x fiscald.exe | tr '\n' ' ')"
  [ "$(wc -w <<<"$primeiro")" -eq 1 ] || return 1
  while [ $SECONDS -lt $limite ]; do
    [ "$(c pgrep -x fiscald.exe | tr '\n' ' ')" = "$primeiro" ] || return 1
    sleep 0.5
  done
}

# Links where an operator, and the service user, could put them; then what they point to must not
# change through a reinstall or a purge: a file and a folder of root's like /etc/shadow and
# /etc/systemd/system (which the purge itself changes when it removes the user), and those two
# themselves as far as their owner and mode go.
alvos() {
  c sh -c "stat -c '%n %U:%G %a' /etc/shadow /etc/systemd/system; stat -c '%n %U:%G %a %s %Y' /etc/vitima /etc/vitima.d
    sha256sum /etc/vitima"
}
planta_links() {
  c sh -c 'echo "de root" >/etc/vitima && chmod 600 /etc/vitima && mkdir -p -m 700 /etc/vitima.d'
  alvos_antes="$(alvos)"
  conteiner_como "$1" sh -c '
    mkdir -p "$1/log/$2" 2>/dev/null
    ln -s /etc/vitima "$1/log/$2/LogOriel-link.txt"
    ln -s /etc/vitima.d "$1/log/$2/sistema"
    ln -s /etc/vitima "$1/Implantacao.ini" 2>/dev/null || true' sh "$PASTA" "$1"
  conteiner_como veltra sh -c '
    cd "$1" || exit 1
    ln -sfn /etc/vitima Implantacao.ini
    ln -sfn /etc/vitima Oriel.ini
    rm -rf VERSOES_N && ln -s /etc/vitima.d VERSOES_N
    rm -rf VERSOES_OLD && ln -s /etc/vitima.d VERSOES_OLD' sh "$PASTA"
}
alvos_intactos() { [ "$(alvos)" = "$alvos_antes" ]; }
nada_com_id() { [ -z "$(c find /etc /var /opt /usr /srv -xdev -uid "$1" -print -quit)" ]; }

dentro() {
  local trabalho="$1" pacotes="$2" versao="$3"
  conteiner_prepara "$trabalho/conteiner" || pula "this machine refuses an overlay of its root"
  conteiner_inicia || pula "this machine refuses to boot a container (systemd-nspawn)"
  trap 'conteiner_desliga poweroff' EXIT
  local arq
  arq="$(dpkg --print-architecture)"

  echo "== install"
  c useradd --create-home caixa1
  c useradd --create-home caixa2
  c useradd --create-home visitante
  c env DEBIAN_FRONTEND=noninteractive dpkg -i "$pacotes/oriel_${versao}_$arq.deb" "$pacotes/oriel-demo_${versao}_$arq.deb" \
    </dev/null >"$trabalho/dpkg-install.log" 2>&1 || { cat "$trabalho/dpkg-install.log"; return 1; }
  c adduser --quiet caixa1 veltra
  c adduser --quiet caixa2 veltra
  confere "the update timer is waiting" c systemctl is-active --quiet VeltraNFCeAtualizacao.timer
  confere "Kindler's unit is enabled" c systemctl --quiet is-enabled VeltraNFCeStarter
  confere "and not started by the install" sem_emissor

  echo "== the shop's settings and the update site"
  prepara_site
  c sh -c "cat >$CONFIG" <<INI
[API]
CLIENTE=cliente-da-loja
SEGREDO=segredo-da-loja
USUARIO=usuario-da-loja
SENHA=senha-da-loja

$(configuracao_do_site)
LIMITE_RESPOSTA_EMISSOR=15

[MONITOR]
USUARIO_EMISSOR=veltra
INI
  c sh -c "printf '[CONFIG]\nGERARLOG=1\n' >$PASTA/Oriel.ini"
  estado_do_emissor 1.0.0.0
  confere "the settings stay root's, read by the group only" dono_e_modo_dentro "$CONFIG" "root:veltra 640"

  echo "== boot"
  conteiner_reinicia
  confere "Kindler's unit ran at boot, after PostgreSQL" iniciado_depois_do_banco
  confere "the issuer answers" espera emissor_responde
  confere "the issuer runs as the service user" emissor_e_do_servico

  echo "== operator 1"
  oriel_do_operador caixa1
  confere "caixa1's Oriel sees the issuer" espera viu_o_emissor caixa1
  finaliza_emissor
  confere "the issuer stopped through its API" espera sem_emissor
  # The stand-in needs no database: with PostgreSQL stopped and masked the unit still starts.
  c systemctl stop postgresql.service
  c systemctl mask --runtime --quiet postgresql.service
  confere "caixa1's systemctl start VeltraNFCeStarter is allowed" conteiner_como caixa1 systemctl start VeltraNFCeStarter
  c systemctl unmask --runtime --quiet postgresql.service
  c systemctl start postgresql.service
  confere "and the issuer it started runs as the service user" espera emissor_e_do_servico
  confere "caixa1's systemctl stop VeltraNFCeStarter is refused" nao conteiner_como caixa1 systemctl stop VeltraNFCeStarter
  confere "caixa1's start of another unit is refused" nao conteiner_como caixa1 systemctl start cron.service
  confere "caixa1's restart of Kindler's unit is refused" nao conteiner_como caixa1 systemctl restart VeltraNFCeStarter
  confere "a user outside the group may not start it" nao conteiner_como visitante systemctl start VeltraNFCeStarter

  if ciclo_unico_disponivel; then
    echo "== a new issuer published, installed by the service user at caixa1's request"
    publica 1.0.0.1 "emissor 1.0.0.1"
    confere "caixa1's systemctl start VeltraNFCeAtualizacao runs the update" \
      conteiner_como caixa1 systemctl start VeltraNFCeAtualizacao
    confere "the update run ended well" atualizacao_terminou_bem
    pendente "the new issuer is installed" instalado_ou_mostra "emissor 1.0.0.1"
    confere "the new issuer answers, as the service user" espera emissor_e_do_servico
    estado_do_emissor 1.0.0.1
  else
    echo "SKIPPED: the updates (Oriel has no --atualizar switch for the update run yet)"
    confere "caixa1 may start the update run" pode_iniciar caixa1 VeltraNFCeAtualizacao
  fi
  confere "caixa1 can replace nothing the service user or root runs" operador_nao_substitui caixa1

  echo "== shift change: operator 2"
  oriel_do_operador caixa2
  pendente "caixa2's Oriel sees the issuer" espera viu_o_emissor caixa2
  confere "one issuer, the same, for a minute" um_so_emissor_por 60
  if ciclo_unico_disponivel; then
    publica 1.0.0.2 "emissor 1.0.0.2"
    confere "caixa2's request installs the next update" conteiner_como caixa2 systemctl start VeltraNFCeAtualizacao
    confere "the update run ended well" atualizacao_terminou_bem
    proximo_instalado=0
    instalado "emissor 1.0.0.2" && proximo_instalado=1
    pendente "the next issuer is installed" instalado_ou_mostra "emissor 1.0.0.2"
    estado_do_emissor 1.0.0.2
    confere "the issuer answers, as the service user" espera emissor_e_do_servico

    echo "== a broken version, from the timer"
    publica_quebrada 1.0.0.3
    dispara_o_timer
    confere "the timer ran the update" espera atualizacao_rodou_de_novo
    pendente "the broken version was rolled back" rolou_de_volta "emissor 1.0.0.2"
    confere "the issuer put back runs for the service user" conteiner_como veltra "$PASTA/fiscald.exe" --version
    confere "and keeps its owner and modes" nao_gravavel_por_outros "$PASTA/fiscald.exe"
    confere "the issuer answers, as the service user" espera emissor_e_do_servico
  else
    confere "caixa2 may start the update run" pode_iniciar caixa2 VeltraNFCeAtualizacao
    dispara_o_timer
    confere "the timer runs the update run" espera atualizacao_rodou_de_novo
  fi

  echo "== reboot"
  conteiner_reinicia
  confere "the issuer is back after the reboot" espera emissor_responde
  confere "as the service user" emissor_e_do_servico
  confere "caixa1's log lines are kept" linhas_do_operador caixa1
  pendente "caixa2's log lines are kept" linhas_do_operador caixa2
  pendente "caixa2 cannot read caixa1's log" nao le_log_de_outro caixa2 caixa1

  echo "== links planted, reinstall and purge with the programs running"
  oriel_do_operador caixa1
  oriel_do_operador caixa2
  planta_links caixa1
  c env DEBIAN_FRONTEND=noninteractive dpkg -i "$pacotes/oriel_${versao}_$arq.deb" "$pacotes/oriel-demo_${versao}_$arq.deb" \
    </dev/null >>"$trabalho/dpkg-install.log" 2>&1
  confere "the reinstall left the links' targets alone" alvos_intactos
  confere "the issuer runs" espera emissor_responde
  local uid
  uid="$(c id -u veltra)"
  c env DEBIAN_FRONTEND=noninteractive dpkg -P oriel-demo oriel </dev/null >"$trabalho/dpkg-purge.log" 2>&1 ||
    { cat "$trabalho/dpkg-purge.log"; }
  confere "the purge left the links' targets alone" alvos_intactos
  confere "no process of the service user is left" nao c pgrep -u "$uid"
  confere "no program of the folder is left running" nao c sh -c 'pgrep -x fiscald.exe || pgrep -x Oriel'
  confere "the service user is gone" nao c getent passwd veltra
  confere "its group is gone" nao c getent group veltra
  confere "no file is left with its id" nada_com_id "$uid"
  confere "the units are gone" nao c systemctl cat VeltraNFCeStarter VeltraNFCeAtualizacao.timer

  conclui
}

executa_dentro_se_pedido "$@"

exige_maquina_para_pacotes "$@"
command -v systemd-nspawn >/dev/null || pula "systemd-nspawn is not installed (scripts/setup.sh installs systemd-container)"
[ -x /lib/systemd/systemd ] || pula "this machine has no systemd to boot in the container"
[ -x /usr/lib/polkit-1/polkitd ] || pula "polkit is not installed (scripts/setup.sh installs polkitd)"
constroi_pacotes "$programas" "$versao" "$pacotes"

trabalho="$(mktemp -d)"
trap 'rm -rf "$trabalho"' EXIT
codigo=0
unshare --mount --propagation private bash "$0" --dentro "$trabalho" "$pacotes" "$versao" || codigo=$?
exit "$codigo"
