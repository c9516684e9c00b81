// The status check: whether the issuer answers, the branches' emission status, and the automatic
// start of a silent issuer.
#include <chrono>
#include <exception>

#include "Controller.Painel.h"
#include "issuerapi/Model.NFCEApi.h"
#include "Interface.ApiEmissor.h"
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
  vApi.SetUrlBase(endereco);
  vLog.Debug(this, "ValidaAPIOnLine: " + endereco);
  if (vApi.StatusAPI()) {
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
  // On the monotonic reading: a clock set meanwhile does not change how long the check took.
  const Clock::MonotonicTime inicio = vRelogio.Monotonic();
  TVerificacaoStatus verificacao;
  vStatusAPI = TStatusAPI::Indisponivel;
  std::unique_ptr<TStatusEmissaoEmpresasResponse> resposta;
  std::string falha;
  try {
    vLog.Debug(this, kStatusVerificandoOnLine);
    vExibicao.ExibeStatus(kStatusVerificandoOnLine);
    if (ValidaAPIOnLine()) {
      vLog.Debug(this, kStatusVerificandoFiliais);
      vExibicao.ExibeStatus(kStatusVerificandoFiliais);
      resposta = vApi.ConsultaStatusEmissaoEmpresas();
      const TValidacaoResponse* validacao = resposta ? resposta->retornoValidacao() : nullptr;
      if (validacao && validacao->sucesso()) {
        vExibicao.NaTela([this, &resposta] { MontaGridStatusEmpresas(*resposta); });
        verificacao.Filiais = DadosDasFiliais(*resposta);
      } else if (validacao) {
        const std::string mensagens = MensagensJuntas(validacao->mensagens());
        if (!mensagens.empty()) vLog.Debug(this, mensagens);
      }
    }
  } catch (const std::exception& e) {
    falha = e.what();
  }
  verificacao.EmissorRespondeu = vStatusAPI == TStatusAPI::Disponivel;
  if (!verificacao.EmissorRespondeu) verificacao.Diagnostico = vApi.Diagnostico();
  verificacao.Duracao = vRelogio.ElapsedSince(inicio);
  // Told before the automatic start that follows, so that observers see the events in their order.
  try {
    vOuvinte.StatusVerificado(verificacao);
  } catch (const std::exception& e) {
    vLog.Erro(this, e.what());
  }

  try {
    vEmConsulta = false;
    vExibicao.NaTela([this] {
      AtualizaStatusTela();
      vView.ExibeStatus("");
    });
    resposta.reset();
    if (vAbrindoMonitor && vStatusAPI == TStatusAPI::Disponivel) AtualizaVersaoSistema();
    // While the update cycle holds the issuer for a swap, it alone starts it, so that it knows
    // which process it started.
    if (vStatusAPI == TStatusAPI::Indisponivel && !vCiclo.Atualizando() &&
        vGuarda.PodeIniciarAutomaticamente(vAbrindoMonitor, vCiclo.Atualizando())) {
      vLog.Debug(this, "Executando API pelo VerificaStatusAPI (Indisponivel)");
      ExecutarAPI();
      vRelogio.Sleep(std::chrono::milliseconds(2000));
      vOuvinte.EmissorIniciadoPeloOriel();
    }
    if (vAbrindoMonitor) vCiclo.PrimeiraVerificacaoConcluida();
    vAbrindoMonitor = false;
  } catch (const std::exception& e) {
    vAbrindoMonitor = false;
    vLog.Erro(this, e.what());
  }
  if (!falha.empty()) vLog.Erro(this, falha);
}

void TfrmPainel::MontaGridStatusEmpresas(const TStatusEmissaoEmpresasResponse& pResposta) {
  vExibicao.MontaGridStatusEmpresas(pResposta);
}
