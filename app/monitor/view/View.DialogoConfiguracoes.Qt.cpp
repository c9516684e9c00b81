/*
 * Creates the settings view and its controller together on first use, joins them, and shows the
 * same pair on each opening. The view's signals and key callback lead to the controller, which
 * acts back on the view through the reference it was given.
 */
#include "View.DialogoConfiguracoes.Qt.h"

#include "Controller.ConfigMonitor.h"
#include "View.ConfigMonitor.Qt.h"

TDialogoConfiguracoesQt::TDialogoConfiguracoesQt(std::filesystem::path pPastaAplicacao, TImplantacao::Api pCredenciais,
                                                 Clock& pRelogio, TLogArquivo& pLog)
    : vPastaAplicacao(std::move(pPastaAplicacao)),
      vCredenciais(std::move(pCredenciais)),
      vRelogio(pRelogio),
      vLog(pLog) {}

// Defined here, where the view and controller types are complete, as the unique_ptr members need
// to delete them.
TDialogoConfiguracoesQt::~TDialogoConfiguracoesQt() = default;

TfrmConfiguracoesView& TDialogoConfiguracoesQt::View() {
  if (vView) return *vView;
  // Without owner: a window of its own, not tied to the panel's.
  vView = std::make_unique<TfrmConfiguracoesView>();
  vControlador = std::make_unique<TfrmConfiguracoes>(*vView, vPastaAplicacao, vCredenciais, vRelogio, vLog);
  // The lambdas keep references to the objects themselves, which stay in place while the
  // unique_ptrs own them.
  TfrmConfiguracoes& controlador = *vControlador;
  TfrmConfiguracoesView& view = *vView;
  QObject::connect(&view, &TfrmConfiguracoesView::Exibido, &view, [&controlador] { controlador.FormShow(); });
  QObject::connect(&view, &TfrmConfiguracoesView::OKClicado, &view, [&controlador] { controlador.btnOKClick(); });
  QObject::connect(&view, &TfrmConfiguracoesView::CancelarClicado, &view,
                   [&controlador] { controlador.btnCancelarClick(); });
  QObject::connect(&view, &TfrmConfiguracoesView::TestaConexaoClicado, &view,
                   [&controlador] { controlador.btnTestaConexaoClick(); });
  QObject::connect(&view, &TfrmConfiguracoesView::GerarLogClicado, &view,
                   [&controlador] { controlador.chkGerarLogClick(); });
  view.AoTeclar = [&controlador](TTecla pTecla) { return controlador.FormKeyDown(pTecla); };
  // Comes after the connections, so signals caused by the controller's own setup already reach it.
  controlador.FormCreate();
  return view;
}

// Blocks in a nested event loop until the dialog is done.
void TDialogoConfiguracoesQt::ExibeModal() { View().exec(); }
