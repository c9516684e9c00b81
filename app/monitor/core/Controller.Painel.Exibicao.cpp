/*
 * Turns the result of a status check into what the window draws, keeping the last display, the
 * facts behind it and the grid's rows between calls. A check fills the grid first, then records
 * its result in VerificacaoConcluida, then asks for the on-line or unavailable display, which
 * reads those facts; in another order the button and the contingency count would come from the
 * previous check. NaTela and ExibeStatus bring work to the UI thread; the other methods touch the
 * shared state without a lock and rely on already being there.
 */
#include "Controller.Painel.Exibicao.h"

#include <algorithm>
#include <exception>

#include "issuerapi/Model.NFCEApi.h"

namespace {

TEstadoTela EstadoOnLine() {
  return {.Lampada = TCorLampada::Verde,
          .TextoStatusAPI = kTextoOnLine,
          .CaptionExecutar = kCaptionEmExecucao,
          .ExecutarHabilitado = false,
          .FinalizarAPIHabilitado = true,
          .AtualizarHabilitado = true,
          .IconeBandeja = 2};
}

TEstadoTela EstadoIndisponivel() {
  return {.Lampada = TCorLampada::Vermelho,
          .TextoStatusAPI = kTextoIndisponivel,
          .CaptionExecutar = kCaptionExecutar,
          .ExecutarHabilitado = true,
          .FinalizarAPIHabilitado = false,
          .AtualizarHabilitado = true,
          .IconeBandeja = 1};
}

// The start button keeps its caption and the refresh button stays as it was.
TEstadoTela EstadoIniciando(const TEstadoTela& pAnterior) {
  return {.Lampada = TCorLampada::Cinza,
          .TextoStatusAPI = kTextoIniciandoSistema,
          .CaptionExecutar = pAnterior.CaptionExecutar,
          .ExecutarHabilitado = false,
          .FinalizarAPIHabilitado = false,
          .AtualizarHabilitado = pAnterior.AtualizarHabilitado,
          .IconeBandeja = 0};
}

}  // namespace

TExibicaoPainel::TExibicaoPainel(IPainelView& pView, UiDispatcher& pUi, TLogArquivo& pLog, LogSender pRemetente)
    : vView(pView), vUi(pUi), vLog(pLog), vRemetente(std::move(pRemetente)) {}

void TExibicaoPainel::NaTela(const std::function<void()>& pAcao) {
  // An exception must not escape into the UI thread's loop, so it is parked here and raised again
  // on the caller's thread. The captures by reference hold because Executa returns after the
  // action has run.
  std::exception_ptr falha;
  vUi.Executa([&] {
    try {
      pAcao();
    } catch (...) {
      falha = std::current_exception();
    }
  });
  if (falha) std::rethrow_exception(falha);
}

void TExibicaoPainel::ExibeStatus(const std::string& pTexto) {
  NaTela([this, &pTexto] { vView.ExibeStatus(pTexto); });
}

void TExibicaoPainel::ExibeEstado(TEstadoTela pEstado) {
  vEstado = std::move(pEstado);
  vView.ExibeEstado(vEstado);
  // The situation comes after the display: its tray picture tells more than the display's three.
  vView.ExibeSituacao(vFatos);
}

void TExibicaoPainel::ExibeOnLineOuIndisponivel(bool pAPIRodando) {
  TEstadoTela estado = pAPIRodando ? EstadoOnLine() : EstadoIndisponivel();
  // The facts can only take the start button away: a silent issuer 10 seconds into its start would
  // otherwise be offered a second start.
  if (vFatos.IniciandoEmissor || vFatos.Atualizando || vFatos.Reiniciando) estado.ExecutarHabilitado = false;
  ExibeEstado(std::move(estado));
}

void TExibicaoPainel::VerificacaoConcluida(bool pRespondeu, TDateTime pMomento, const TDiagnosticoEmissor& pDiagnostico,
                                           bool pAtualizando) {
  if (pRespondeu) vInicioEmissor = 0;
  vFatos.Verificado = true;
  vFatos.Respondeu = pRespondeu;
  if (pRespondeu) vFatos.ParadoPeloOperador = false;
  // With the 60 second limit, a start 45 seconds ago gives 45000 < 60000 and still counts as
  // starting; at 60000 it no longer does. An answer has already zeroed the start time above, which
  // ends the wait at once.
  vFatos.IniciandoEmissor =
      vInicioEmissor > 0 && MilliSecondsBetween(pMomento, vInicioEmissor) <
                                std::chrono::duration_cast<std::chrono::milliseconds>(kLimiteInicioEmissor).count();
  vFatos.Atualizando = pAtualizando;
  vFatos.Diagnostico = pDiagnostico;
  vFatos.UltimaVerificacao = pMomento;
  if (pRespondeu) vFatos.UltimaResposta = pMomento;
  // Counts the rows now in the grid, so a check that brought no list keeps the count of the last
  // one received.
  vFatos.FiliaisEmContingencia = static_cast<int>(
      std::count_if(vLinhas.begin(), vLinhas.end(), [](const TLinhaStatusFilial& l) { return l.CodStatus == 2; }));
}

void TExibicaoPainel::EmissorIniciado(TDateTime pMomento) {
  vInicioEmissor = pMomento;
  vFatos.IniciandoEmissor = true;
  vFatos.ParadoPeloOperador = false;
  // Works on a copy of the current display, so lamp and text stay until the next check.
  TEstadoTela estado = vEstado;
  estado.ExecutarHabilitado = false;
  ExibeEstado(std::move(estado));
}

void TExibicaoPainel::ParadoPeloOperador() {
  vFatos.ParadoPeloOperador = true;
  vView.ExibeSituacao(vFatos);
}

void TExibicaoPainel::ExibeIniciandoSistema() {
  ExibeEstado(EstadoIniciando(vEstado));
  vView.ExibeStatus(kStatusAguardandoInicializacao);
}

void TExibicaoPainel::HabilitaFinalizarAPI(bool pHabilitado) {
  TEstadoTela estado = vEstado;
  estado.FinalizarAPIHabilitado = pHabilitado;
  ExibeEstado(std::move(estado));
}

void TExibicaoPainel::MontaGridStatusEmpresas(const TStatusEmissaoEmpresasResponse& pResposta) {
  vLog.Debug(vRemetente, "MontaGridStatusEmpresas");
  const int linhaLembrada = vLinhas.empty() ? 0 : vView.LinhaAtual();
  vLinhas.clear();
  // A failure while converting is held back so that the rows built before it still reach the view,
  // which then matches vLinhas.
  std::exception_ptr falha;
  try {
    const std::vector<TDadosStatusFilial> filiais = DadosDasFiliais(pResposta);
    vLog.Debug(vRemetente, "retornoStatusEmissao: " + std::to_string(filiais.size()));
    for (const TDadosStatusFilial& filial : filiais) vLinhas.push_back(MontaLinhaStatusFilial(filial));
  } catch (...) {
    falha = std::current_exception();
  }
  // The operator's row stays current; beyond the new last row the last one is.
  const int quantidade = static_cast<int>(vLinhas.size());
  // Row 5 remembered with 3 rows left gives 3; nothing remembered gives 1; an empty grid gives 0.
  const int linhaAtual = quantidade == 0 ? 0 : linhaLembrada > 0 ? std::min(linhaLembrada, quantidade) : 1;
  vView.ExibeGrid(vLinhas, linhaAtual);
  if (falha) std::rethrow_exception(falha);
}
