#include "View.Ligacoes.Qt.h"

#include "Controller.Painel.h"
#include "View.Principal.Qt.h"

void LigaPainel(TfrmPainelView& pJanela, TfrmPainel& pPainel) {
  using V = TfrmPainelView;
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
  pJanela.AoTeclarNaGrade = [&pPainel](TTecla pTecla) { return pPainel.dbgStatusKeyDown(pTecla); };
}
