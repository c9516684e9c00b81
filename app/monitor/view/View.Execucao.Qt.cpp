#include "View.Execucao.Qt.h"

#include <QApplication>

#include "Controller.Painel.h"
#include "Runtime.Aplicacao.Qt.h"
#include "Runtime.Composicao.h"
#include "Runtime.Execucao.Qt.h"
#include "Runtime.InstanciaUnica.Qt.h"
#include "Runtime.Plataforma.Qt.h"
#include "Runtime.Temporizadores.Qt.h"
#include "Runtime.UiDispatcher.Qt.h"
#include "View.DialogoConfiguracoes.Qt.h"
#include "Runtime.Avisos.h"
#include "View.Estilo.h"
#include "View.Historico.Qt.h"
#include "View.Notificador.Qt.h"
#include "View.Ligacoes.Qt.h"
#include "View.Principal.Qt.h"
#include "uMessageUtil.Qt.h"

namespace {

// Every control of Oriel's windows and boxes uses Tahoma 8 pt (a style sheet keeps controls
// from taking the font of their window, so it is the application's). Where Tahoma is missing,
// the closest narrow faces keep the grid's texts inside their columns.
void UsaFonteDasJanelas() {
  QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                             {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans Condensed"),
                              QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial")});
  QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));
}

}  // namespace

void ExecutaComTela(QApplication& pAplicacao, TServicosOriel& pServicos) {
  UsaFonteDasJanelas();
  AplicaEstiloVisual(pAplicacao, QString::fromLatin1(kEstiloCharcoalDarkSlate));
  const platform::ShutdownSignalWatcher encerramento = EncerraPorSinal();
  TUiDispatcherQt ui;
  TAplicacaoQt aplicacao;
  TMessageBackendQt caixas;
  TMessageUtil::InstalaBackend(&caixas);
  TTemporizadoresPainel temporizadores;
  TAmbientePainel ambiente = pServicos.AmbientePainel();
  TDialogoConfiguracoesQt dialogo(ambiente.Emissor.PastaAplicacao, pServicos.Implantacao().API, SystemClock(),
                                  pServicos.Log());
  TfrmPainelView janela(temporizadores);
  TNotificadorQt notificador([&janela] { return janela.Bandeja(); });
  TAvisosDaExecucao avisos(pServicos, &notificador);
  TfrmHistorico historico(&janela);
  TServidorInstancia instancia(ambiente.Emissor.PastaAplicacao, [&janela] { janela.Mostra(); });
  {
    TfrmPainel painel(janela, ui, aplicacao, dialogo, std::move(ambiente));
    LigaPainel(janela, painel);
    LigaInformacoes(janela, painel, avisos, historico, pServicos.Log());
    // The main window comes up active, as the operator's desktop would make it.
    ExecutaPainel(painel, temporizadores, ui, [&janela] {
      janela.show();
      janela.activateWindow();
    });
  }
  TMessageUtil::InstalaBackend(nullptr);
}

bool AplicacaoSemTela() { return PlataformaSemTela(QGuiApplication::platformName().toUtf8()); }
