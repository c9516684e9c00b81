/*
 * Connects the three timers' timeouts to the panel's tick methods. The connections last as long as
 * the timers object and hold the panel by reference, so the panel must outlive the last tick.
 */
#include "Runtime.Ligacoes.Qt.h"

#include "Controller.Painel.h"
#include "Runtime.Temporizadores.Qt.h"

void LigaTemporizadores(TTemporizadoresPainel& pTemporizadores, TfrmPainel& pPainel) {
  QObject::connect(&pTemporizadores.tmrStatus, &QTimer::timeout, &pTemporizadores,
                   [&pPainel] { pPainel.tmrStatusTimer(); });
  QObject::connect(&pTemporizadores.tmrFinalizaEmissor, &QTimer::timeout, &pTemporizadores,
                   [&pPainel] { pPainel.tmrFinalizaEmissorTimer(); });
  QObject::connect(&pTemporizadores.tmrVersao, &QTimer::timeout, &pTemporizadores,
                   [&pPainel] { pPainel.tmrVersaoTimer(); });
}
