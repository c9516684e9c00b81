// The status check: whether the issuer answers, the branches' emission status, and the automatic
// start of a silent issuer.
#include <algorithm>
#include <exception>

#include "Controller.Painel.h"
#include "issuerapi/Model.NFCEApi.h"
#include "issuerapi/Service.NFCEApi.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"

namespace {

constexpr const char* kStatusVerificandoOnLine = "Verificando se o sistema está on-line";
constexpr const char* kStatusVerificandoFiliais = "Verificando status das filiais";

std::string MensagensJuntas(const std::vector<std::string>& pMensagens) {
  std::string juntas;
  for (const auto& mensagem : pMensagens) juntas += '\r' + mensagem;
  return juntas;
}

}  // namespace

void TfrmPainel::VerificaStatusAPI() {
  // Marked before the worker starts, so that a tick and a click together never run two checks.
  bool emConsulta = false;
  if (!vEmConsulta.compare_exchange_strong(emConsulta, true)) return;
  if (!vTarefas.Inicia([this] { TarefaStatus(); })) vEmConsulta = false;
}

bool TfrmPainel::ValidaAPIOnLine() {
  const std::string endereco = Configuracoes().EnderecoAPI;
  vAmbiente.Api->SetUrlBase(endereco);
  vLog.Debug(this, "ValidaAPIOnLine: " + endereco);
  if (vAmbiente.Api->StatusAPI()) {
    vAPIRodando = true;
    vStatusAPI = TStatusAPI::Disponivel;
    vLog.Debug(this, "TStatusAPI.Disponivel");
    return true;
  }
  vAPIRodando = false;
  vStatusAPI = TStatusAPI::Indisponivel;
  vLog.Debug(this, "StatusAPI.Indisponivel");
  return false;
}

void TfrmPainel::TarefaStatus() {
  vStatusAPI = TStatusAPI::Indisponivel;
  std::unique_ptr<TStatusEmissaoEmpresasResponse> resposta;
  std::string falha;
  try {
    vLog.Debug(this, kStatusVerificandoOnLine);
    ExibeStatus(kStatusVerificandoOnLine);
    if (ValidaAPIOnLine()) {
      vLog.Debug(this, kStatusVerificandoFiliais);
      ExibeStatus(kStatusVerificandoFiliais);
      resposta = vAmbiente.Api->ConsultaStatusEmissaoEmpresas();
      const TValidacaoResponse* validacao = resposta ? resposta->retornoValidacao() : nullptr;
      if (validacao && validacao->sucesso()) {
        NaTela([this, &resposta] { MontaGridStatusEmpresas(*resposta); });
      } else if (validacao) {
        const std::string mensagens = MensagensJuntas(validacao->mensagens());
        if (!mensagens.empty()) vLog.Debug(this, mensagens);
      }
    }
  } catch (const std::exception& e) {
    falha = e.what();
  }

  try {
    vEmConsulta = false;
    NaTela([this] {
      AtualizaStatusTela();
      vView.ExibeStatus("");
    });
    resposta.reset();
    if (vAbrindoMonitor && vStatusAPI == TStatusAPI::Disponivel) AtualizaVersaoSistema();
    if (vStatusAPI == TStatusAPI::Indisponivel && !vEncerrando && vAmbiente.ContaProcessos(kExecutavelEmissor) == 0 &&
        ValidaFinalizacaoAPIManual(vAbrindoMonitor)) {
      vLog.Debug(this, "Executando API pelo VerificaStatusAPI (Indisponivel)");
      ExecutarAPI();
      vAmbiente.Relogio->Sleep(std::chrono::milliseconds(2000));
    }
    vAbrindoMonitor = false;
  } catch (const std::exception& e) {
    vAbrindoMonitor = false;
    vLog.Erro(this, e.what());
  }
  if (!falha.empty()) vLog.Erro(this, falha);
}

void TfrmPainel::MontaGridStatusEmpresas(const TStatusEmissaoEmpresasResponse& pResposta) {
  vLog.Debug(this, "MontaGridStatusEmpresas");
  const int linhaLembrada = vLinhas.empty() ? 0 : vView.LinhaAtual();
  vLinhas.clear();
  std::exception_ptr falha;
  try {
    const auto& itens = pResposta.retornoStatusEmissao();
    vLog.Debug(this, "retornoStatusEmissao: " + std::to_string(itens.size()));
    for (const auto& item : itens) {
      vLinhas.push_back(MontaLinhaStatusFilial({item->cnpj(), item->empresa(), item->statusEmissao(),
                                                item->tipoAmbiente(), item->vencimentoCertificado(),
                                                item->quantidadeNotasContingencia()}));
    }
  } catch (...) {
    falha = std::current_exception();
  }
  // The operator's row stays current; beyond the new last row the last one is.
  const int quantidade = static_cast<int>(vLinhas.size());
  const int linhaAtual = quantidade == 0 ? 0 : linhaLembrada > 0 ? std::min(linhaLembrada, quantidade) : 1;
  vView.ExibeGrid(vLinhas, linhaAtual);
  if (falha) std::rethrow_exception(falha);
}
