#pragma once

#include "Controller.Avisos.h"
#include "Util.HistoricoEventos.h"

class INotificador;
class TServicosOriel;

// The event history and the notices of one run of Oriel, beside the log in use: attached to the
// panel's observers when built (before the panel), "Oriel iniciado" at once and "Oriel encerrado"
// when it goes away (after the panel).
class TAvisosDaExecucao {
 public:
  // Without a notifier only the history is kept.
  TAvisosDaExecucao(TServicosOriel& pServicos, INotificador* pNotificador);
  ~TAvisosDaExecucao();
  TAvisosDaExecucao(const TAvisosDaExecucao&) = delete;
  TAvisosDaExecucao& operator=(const TAvisosDaExecucao&) = delete;

  THistoricoEventos& Historico() { return vHistorico; }
  TAvisosOriel& Avisos() { return vAvisos; }

 private:
  THistoricoEventos vHistorico;
  TAvisosOriel vAvisos;
};
