/*
 * Joins the window's signals to the controller, the event history and the About box. The lambdas
 * hold references, and the window is the context of each connection, so what they capture must be
 * alive whenever the window emits. Except for activation, the handlers run directly inside the
 * emit when all is on one thread.
 */
#include "View.Ligacoes.Qt.h"

#include "Controller.Painel.h"
#include "Runtime.Avisos.h"
#include "View.Historico.Qt.h"
#include "View.Principal.Qt.h"
#include "View.Sobre.Qt.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

void LigaPainel(TfrmPainelView& pJanela, TfrmPainel& pPainel) {
  using V = TfrmPainelView;
  // Runs inside the window's showEvent, before that puts the focus on the grid.
  QObject::connect(&pJanela, &V::Exibida, &pJanela, [&pPainel] { pPainel.FormShow(); });
  // Activation may open the settings dialog: let the activation finish first.
  QObject::connect(
      &pJanela, &V::Ativada, &pJanela, [&pPainel] { pPainel.FormActivate(); }, Qt::QueuedConnection);
  QObject::connect(&pJanela, &V::FechamentoPedido, &pJanela, [&pPainel] { pPainel.FormCloseQuery(); });
  QObject::connect(&pJanela, &V::BandejaDuploClique, &pJanela, [&pPainel] { pPainel.TrayIcon1DblClick(); });
  QObject::connect(&pJanela, &V::AtualizarClicado, &pJanela, [&pPainel] { pPainel.btnAtualizarClick(); });
  QObject::connect(&pJanela, &V::ExecutarClicado, &pJanela, [&pPainel] { pPainel.btnExecutarClick(); });
  QObject::connect(&pJanela, &V::FinalizarAPIClicado, &pJanela, [&pPainel] { pPainel.btnFinalizarAPIClick(); });
  QObject::connect(&pJanela, &V::AbrirPainelClicado, &pJanela, [&pPainel] { pPainel.btnAbrirPainelClick(); });
  QObject::connect(&pJanela, &V::VerLogClicado, &pJanela, [&pPainel] { pPainel.btnLogClick(); });
  QObject::connect(&pJanela, &V::ConfiguracoesClicado, &pJanela, [&pPainel] { pPainel.btnConfiguracoesClick(); });
  // The tray's item has its own signal because it goes through FinalizarComConfirmacao, not
  // through the button's handler.
  QObject::connect(&pJanela, &V::FinalizarPelaBandejaClicado, &pJanela,
                   [&pPainel] { pPainel.FinalizarComConfirmacao(); });
  QObject::connect(&pJanela, &V::AtualizarAgoraClicado, &pJanela, [&pPainel] { pPainel.AtualizaVersaoSistema(); });
  // A callback instead of a signal, because the window needs the answer: true means the key was
  // consumed and the grid must not see it.
  pJanela.AoTeclarNaGrade = [&pPainel](TTecla pTecla) { return pPainel.dbgStatusKeyDown(pTecla); };
}

void LigaInformacoes(TfrmPainelView& pJanela, TfrmPainel& pPainel, TAvisosDaExecucao& pAvisos,
                     TfrmHistorico& pHistorico, TLogArquivo& pLog) {
  using V = TfrmPainelView;
  // The events are read at each click, so the window shows the history as it stands then.
  QObject::connect(&pJanela, &V::HistoricoClicado, &pJanela,
                   [&pAvisos, &pHistorico] { pHistorico.Exibe(pAvisos.Historico().Recentes()); });
  // Versions, last update and paths are also gathered at the click. The history path is that of
  // the current day, so it changes after midnight.
  QObject::connect(&pJanela, &V::SobreClicado, &pJanela, [&pJanela, &pPainel, &pAvisos, &pLog] {
    const std::string log = pLog.NomeLog() + (pLog.LogAtivo() ? "" : " (desligado: Gerar Log em Configurações)");
    ExibeSobre(&pJanela,
               {.VersaoOriel = VersaoSistema,
                .VersaoEmissor = pPainel.VersaoEmissor(),
                .UltimaAtualizacao = pAvisos.Avisos().UltimaAtualizacao(),
                .Pasta = pPainel.CaminhoAplicacao(),
                .Log = log,
                .Historico = platform::Utf8FromPath(pAvisos.Historico().ArquivoDoDia(SystemClock().Today()))});
  });
}
