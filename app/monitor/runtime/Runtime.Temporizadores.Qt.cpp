/*
 * Sets up the panel's timers with their names and intervals, and switches two of them on request.
 * Construction starts none of them. The version timer has no switch here, so whoever runs the
 * panel starts and stops it directly through the public member.
 */
#include "Runtime.Temporizadores.Qt.h"

#include "Interface.Painel.h"

TTemporizadoresPainel::TTemporizadoresPainel(QObject* pai) : QObject(pai) {
  tmrStatus.setObjectName(QStringLiteral("tmrStatus"));
  tmrStatus.setInterval(kIntervaloTmrStatus);
  tmrFinalizaEmissor.setObjectName(QStringLiteral("tmrFinalizaEmissor"));
  tmrFinalizaEmissor.setInterval(kIntervaloTmrFinalizaEmissor);
  tmrVersao.setObjectName(QStringLiteral("tmrVersao"));
  tmrVersao.setInterval(kIntervaloTmrVersao);
}

void TTemporizadoresPainel::HabilitaTmrStatus(bool pHabilitado) { Habilita(tmrStatus, pHabilitado); }

void TTemporizadoresPainel::HabilitaTmrFinalizaEmissor(bool pHabilitado) { Habilita(tmrFinalizaEmissor, pHabilitado); }

void TTemporizadoresPainel::Habilita(QTimer& pTimer, bool pHabilitado) {
  if (pHabilitado)
    pTimer.start();
  else
    pTimer.stop();
}
