#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Controller.Eventos.h"
#include "Interface.Notificador.h"
#include "Interface.Ouvinte.h"
#include "Util.HistoricoEventos.h"
#include "foundation/Util.Clock.h"

// Tells the operator what changed: each event goes to the history and, when it is news, to the
// desktop's notifications. Called on worker threads and on the UI thread alike.
class TAvisosOriel : public IOuvinteOriel {
 public:
  // Without a notifier (no display) only the history hears of the events.
  TAvisosOriel(INotificador* pNotificador, THistoricoEventos& pHistorico, const Clock& pRelogio);

  void StatusVerificado(const TVerificacaoStatus& pVerificacao) override;
  void EmissorIniciadoPeloOriel() override;
  void AtualizacaoConcluida(const TAtualizacaoConcluida& pAtualizacao) override;

  void EmissorFinalizadoPeloOperador() override;
  void OrielIniciado(const std::string& pVersao);
  void OrielEncerrado();
  // The last update's outcome in this run, as the history has it; empty when none ended.
  std::string UltimaAtualizacao();

 private:
  template <class Detecta>
  void Publica(Detecta pDetecta);

  INotificador* vNotificador;
  THistoricoEventos& vHistorico;
  const Clock& vRelogio;
  std::mutex vMutex;  // one change at a time, in the order the checks came
  TDetectorEventos vDetector;
  std::string vUltimaAtualizacao;
};
