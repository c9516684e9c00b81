/*
 * Runs the panel's controller around the Qt event loop and winds it down afterwards.
 * ExecutaSemTela builds the windowless view, timers, dispatcher and dialog as locals, then hands
 * the controller to ExecutaPainel, which returns only once the loop has ended. A Qt application
 * object must already exist, since both the loop and the signal handling rely on it.
 */
#include "Runtime.Execucao.Qt.h"

#include <QCoreApplication>
#include <iostream>

#include "Controller.Painel.h"
#include "Runtime.Aplicacao.Qt.h"
#include "Runtime.Avisos.h"
#include "Runtime.Composicao.h"
#include "Runtime.Ligacoes.Qt.h"
#include "Runtime.PainelSemTela.h"
#include "Runtime.Temporizadores.Qt.h"
#include "Runtime.UiDispatcher.Qt.h"
#include "foundation/Util.LogArquivo.h"

namespace {

void AvisaSemTela(TLogArquivo& pLog) {
  std::string onde =
      pLog.LogAtivo() ? "Log: " + pLog.NomeLog() : std::string("Log desligado (GERARLOG=1 em Oriel.ini o liga).");
  std::cerr << "Oriel: nenhuma tela disponível; segue sem janela, vigiando o Veltra NFC-e. " << onde << std::endl;
}

}  // namespace

// exit, not quit: quit would ask the windows, which never close.
platform::ShutdownSignalWatcher EncerraPorSinal() {
  return platform::ShutdownSignalWatcher([](std::string_view) {
    // Whatever thread the watcher calls from, the queued call makes the exit run inside the
    // application's own event loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  });
}

void ExecutaPainel(TfrmPainel& pPainel, TTemporizadoresPainel& pTemporizadores, TUiDispatcherQt& pUi,
                   const std::function<void()>& pAposCriar) {
  // Wired before FormCreate, so a timer started during creation already has its receiver.
  LigaTemporizadores(pTemporizadores, pPainel);
  pPainel.FormCreate();
  pTemporizadores.tmrVersao.start();
  pAposCriar();
  QCoreApplication::exec();
  // Ticks stop first, so none starts new work. The dispatcher closes before the tasks end, because
  // a worker blocked in it waits for this very thread.
  pTemporizadores.HabilitaTmrStatus(false);
  pTemporizadores.HabilitaTmrFinalizaEmissor(false);
  pTemporizadores.tmrVersao.stop();
  pUi.Encerra();
  pPainel.EncerraTarefas();
}

void ExecutaSemTela(TServicosOriel& pServicos) {
  TLogArquivo& log = pServicos.Log();
  const platform::ShutdownSignalWatcher encerramento = EncerraPorSinal();
  TUiDispatcherQt ui;
  TAplicacaoQt aplicacao;
  TTemporizadoresPainel temporizadores;
  TPainelSemTela semTela(temporizadores);
  TDialogoConfiguracoesAusente dialogo;
  TAvisosDaExecucao avisos(pServicos, nullptr);
  TfrmPainel painel(semTela, ui, aplicacao, dialogo, pServicos.AmbientePainel());
  ExecutaPainel(painel, temporizadores, ui, [&log] { AvisaSemTela(log); });
}
