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
}

void TExibicaoPainel::ExibeOnLineOuIndisponivel(bool pAPIRodando) {
  ExibeEstado(pAPIRodando ? EstadoOnLine() : EstadoIndisponivel());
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
  const int linhaAtual = quantidade == 0 ? 0 : linhaLembrada > 0 ? std::min(linhaLembrada, quantidade) : 1;
  vView.ExibeGrid(vLinhas, linhaAtual);
  if (falha) std::rethrow_exception(falha);
}
