# shellcheck shell=bash
# Sourced by the installed-package tests: skipping, counting checks, waiting.

pula() {
  echo "SKIPPED: $*"
  exit 77
}

falhas=0
# confere DESCRIPTION COMMAND...: one line "ok" or "FAIL" per check; the failures are counted.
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

nao() { ! "$@"; }

# espera_ate SECONDS COMMAND...: until a condition another process brings about holds.
espera_ate() {
  local limite=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $limite ] || return 1
    sleep 0.2
  done
}
espera() { espera_ate 30 "$@"; }

# The closing line, and the outcome: no check failed.
conclui() {
  echo "$falhas failed"
  [ "$falhas" -eq 0 ]
}

# A test runs itself again inside its namespace with --dentro; there it calls dentro with the rest.
executa_dentro_se_pedido() {
  if [ "${1:-}" = "--dentro" ]; then
    shift
    dentro "$@"
    exit
  fi
}

# pendente DESCRIPTION COMMAND...: a check of a part other work has yet to bring; "ok" once it
# holds, "PENDING" (not counted as a failure) until then.
pendente() {
  local descricao="$1"
  shift
  if "$@"; then
    echo "ok    $descricao"
  else
    echo "PENDING  $descricao"
  fi
}
