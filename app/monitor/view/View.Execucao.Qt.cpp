#include "View.Execucao.Qt.h"

#include <QApplication>
#include <iostream>

#include "Controller.Painel.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Signals.h"
#include "View.Aplicacao.Qt.h"
#include "View.DialogoConfiguracoes.Qt.h"
#include "View.Estilo.h"
#include "View.Ligacoes.Qt.h"
#include "View.PainelSemTela.h"
#include "View.Principal.Qt.h"
#include "View.Temporizadores.Qt.h"
#include "View.UiDispatcher.Qt.h"
#include "uMessageUtil.Qt.h"

namespace {

// Ends the event loop in order when the process is asked to end, so every queued log line and
// the log's closing line still reach the file. exit, not quit: quit would ask the windows, which
// never close.
platform::ShutdownSignalWatcher EncerraPorSinal() {
  return platform::ShutdownSignalWatcher([](std::string_view) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  });
}

// Runs the panel's life: creation, the event loop, then an orderly end in which no worker can
// stay blocked on the loop that no longer runs.
void ExecutaPainel(TfrmPainel& pPainel, TTemporizadoresPainel& pTemporizadores, TUiDispatcherQt& pUi,
                   const std::function<void()>& pAposCriar) {
  LigaTemporizadores(pTemporizadores, pPainel);
  pPainel.FormCreate();
  pAposCriar();
  QCoreApplication::exec();
  pTemporizadores.HabilitaTmrStatus(false);
  pTemporizadores.HabilitaTmrFinalizaEmissor(false);
  pUi.Encerra();
  pPainel.AguardaTarefas();
}

// Every control of Oriel's windows and boxes uses Tahoma 8 pt (a style sheet keeps controls
// from taking the font of their window, so it is the application's). Where Tahoma is missing,
// the closest narrow faces keep the grid's texts inside their columns.
void UsaFonteDasJanelas() {
  QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans Condensed"),
                                                        QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial")});
  QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));
}

void AvisaSemTela() {
  std::string onde = LogSistema().LogAtivo()
                         ? "Log: " + LogSistema().NomeLog()
                         : std::string("Log desligado (GERARLOG=1 em Oriel.ini o liga).");
  std::cerr << "Oriel: nenhuma tela disponível; segue sem janela, vigiando o Veltra NFC-e. " << onde << std::endl;
}

}  // namespace

void ExecutaComTela(QApplication& pAplicacao) {
  UsaFonteDasJanelas();
  AplicaEstiloVisual(pAplicacao, QString::fromLatin1(kEstiloCharcoalDarkSlate));
  const platform::ShutdownSignalWatcher encerramento = EncerraPorSinal();
  TUiDispatcherQt ui;
  TAplicacaoQt aplicacao;
  TMessageBackendQt caixas;
  TMessageUtil::InstalaBackend(&caixas);
  TTemporizadoresPainel temporizadores;
  TAmbientePainel ambiente = TAmbientePainel::Producao();
  TDialogoConfiguracoesQt dialogo(ambiente.PastaAplicacao, *ambiente.Api);
  TfrmPainelView janela(temporizadores);
  {
    TfrmPainel painel(janela, ui, aplicacao, dialogo, std::move(ambiente));
    LigaPainel(janela, painel);
    // The main window comes up active, as the operator's desktop would make it.
    ExecutaPainel(painel, temporizadores, ui, [&janela] {
      janela.show();
      janela.activateWindow();
    });
  }
  TMessageUtil::InstalaBackend(nullptr);
}

void ExecutaSemTela() {
  const platform::ShutdownSignalWatcher encerramento = EncerraPorSinal();
  TUiDispatcherQt ui;
  TAplicacaoQt aplicacao;
  TTemporizadoresPainel temporizadores;
  TPainelSemTela semTela(temporizadores);
  TDialogoConfiguracoesAusente dialogo;
  TfrmPainel painel(semTela, ui, aplicacao, dialogo, TAmbientePainel::Producao());
  ExecutaPainel(painel, temporizadores, ui, AvisaSemTela);
}
