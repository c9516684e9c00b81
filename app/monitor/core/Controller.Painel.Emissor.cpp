// Start and stop of the issuer: automatic and operator's start, operator's stop with its record,
// and the stop request left in a file by another program.
#include <cstdlib>
#include <exception>

#include "Controller.Painel.h"
#include "issuerapi/Service.NFCEApi.h"
#include "Util.FinalizacaoManual.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"
#include "uMessageUtil.h"

namespace {

constexpr std::chrono::milliseconds kEsperaFinalizacao{10000};
constexpr std::int64_t kMinutosFinalizacaoManual = 5;

// Runs an action when the scope ends, whatever way it ends.
template <class F>
class AoSair {
 public:
  explicit AoSair(F pAcao) : vAcao(std::move(pAcao)) {}
  ~AoSair() { vAcao(); }
  AoSair(const AoSair&) = delete;
  AoSair& operator=(const AoSair&) = delete;

 private:
  F vAcao;
};

// The display as it stands, with the stop button enabled or not.
TEstadoTela ComFinalizarAPI(TEstadoTela pEstado, bool pHabilitado) {
  pEstado.FinalizarAPIHabilitado = pHabilitado;
  return pEstado;
}

std::string MensagemDe(const std::exception_ptr& pFalha) {
  try {
    std::rethrow_exception(pFalha);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Erro desconhecido.";
  }
}

}  // namespace

void TfrmPainel::ExecutarAPI() {
  if (vStatusAPI == TStatusAPI::Disponivel) return;
  NaTela([this] { vView.CursorJanela(true); });
  AoSair restauraCursor([this] { NaTela([this] { vView.CursorJanela(false); }); });

  // One copy may be up without answering yet; the limit is two.
  if (vAmbiente.ContaProcessos(kExecutavelEmissor) < 2) {
    vAPIRodando = false;
    const std::string comando = CaminhoAplicacao() + kExecutavelEmissor;
    vLog.Debug(this, "Executando API: " + comando);
    vTarefas.Inicia([this, comando] { TarefaIniciaEmissor(comando); });
  } else {
    vLog.Debug(nullptr, "O aplicativo já está em execução.");
    vAPIRodando = true;
  }
}

void TfrmPainel::TarefaIniciaEmissor(const std::string& pComando) {
  const platform::StartResult iniciado = vAmbiente.IniciaPrograma(pComando);
  if (!iniciado.started) vLog.Erro(this, "Não foi possível iniciar " + pComando + ": " + iniciado.error);
  ExibeStatus("Iniciando sistema. Aguarde...");
}

void TfrmPainel::btnExecutarClick() {
  try {
    vLog.Debug(this, "Iniciando API pelo botão Executar");
    ExecutarAPI();
    vView.HabilitaTmrStatus(false);
    // Restarted on every way out, a failed delete too, so that the next check comes a whole
    // interval after the click and the checks never stay off.
    AoSair religaStatus([this] { vView.HabilitaTmrStatus(true); });
    ExibeIniciandoSistema();
    ApagaFinalizacaoAPIManual();
  } catch (const std::exception& e) {
    vLog.Erro(this, e.what());
    TMessageUtil::Erro(e.what());
  }
}

void TfrmPainel::FinalizaEmissor() {
  vLog.Debug(this, "Finalizando a API para atualizar a versão.");
  vAmbiente.Api->FinalizaAPI();
  vLog.Debug(this, "Aguardando a API finalizar.");
}

// Asks the issuer to stop and gives it 10 seconds, the stop button disabled and the window busy
// meanwhile; false (with the error logged and shown) when the request failed.
bool TfrmPainel::FinalizaEmissorEAguarda(bool pRegistraParadaManual) {
  vView.CursorAplicacao(true);
  ExibeEstado(ComFinalizarAPI(vEstadoTela, false));
  std::exception_ptr falha;
  try {
    FinalizaEmissor();
    if (pRegistraParadaManual) GravaFinalizacaoAPIManual();
    vAmbiente.Relogio->Sleep(kEsperaFinalizacao);  // the window takes no input meanwhile
  } catch (...) {
    falha = std::current_exception();
  }
  ExibeEstado(ComFinalizarAPI(vEstadoTela, true));
  vView.CursorAplicacao(false);
  if (!falha) return true;
  vLog.Erro(this, MensagemDe(falha));
  TMessageUtil::Erro(MensagemDe(falha));
  return false;
}

void TfrmPainel::btnFinalizarAPIClick() { FinalizaEmissorEAguarda(true); }

void TfrmPainel::tmrFinalizaEmissorTimer() {
  bool finalizando = false;
  if (!vFinalizandoAPI.compare_exchange_strong(finalizando, true)) return;
  AoSair limpaMarca([this] { vFinalizandoAPI = false; });

  std::error_code erro;
  if (!std::filesystem::exists(vAmbiente.ArquivoFinalizaEmissor, erro)) return;
  // Others may be able to create the file where it is looked for: only a request of a trusted
  // account stops the issuer, and another's is neither obeyed nor removed.
  const auto dono = platform::FileOwner(vAmbiente.ArquivoFinalizaEmissor);
  if (!dono || !vAmbiente.DonosConfiaveis.Includes(*dono)) {
    if (!vPedidoAlheioAvisado.exchange(true))
      vLog.Alerta(this, "Pedido de finalização ignorado: " + vAmbiente.ArquivoFinalizaEmissor.string() +
                            " pertence a outro usuário.");
    return;
  }
  // A file that cannot be deleted does not stop the request; a new Oriel acts on it again.
  if (!std::filesystem::remove(vAmbiente.ArquivoFinalizaEmissor, erro) && erro)
    vLog.Erro(this, "Não foi possível apagar " + vAmbiente.ArquivoFinalizaEmissor.string() + ": " +
                                erro.message());

  // From here on a status check that finds the issuer silent must not start it again: it was
  // stopped on request and Oriel is ending.
  vEncerrando = true;
  if (FinalizaEmissorEAguarda(false))
    vAplicacao.Terminate();
  else
    vEncerrando = false;
}

void TfrmPainel::GravaFinalizacaoAPIManual() {
  vLog.Debug(this, "Grava informações de fechamento manual da API.");
  TRegistroFinalizacaoManual(vAmbiente.PastaAplicacao).Grava(vAmbiente.Relogio->Now());
}

void TfrmPainel::ApagaFinalizacaoAPIManual() {
  vLog.Debug(this, "Apaga informações de fechamento manual da API.");
  TRegistroFinalizacaoManual(vAmbiente.PastaAplicacao).Apaga();
}

bool TfrmPainel::ValidaFinalizacaoAPIManual(bool pAbrindoMonitor) {
  vLog.Debug(this, "Valida Finalizacao APIManual.");
  const TRegistroFinalizacaoManual registro(vAmbiente.PastaAplicacao);
  if (!registro.Existe()) {
    vLog.Debug(this, "Validou Finalizacao API Manual.");
    return true;
  }
  const TRegistroFinalizacaoManual::Conteudo lido = registro.Le(*vAmbiente.Relogio);
  const TDateTime agora = vAmbiente.Relogio->Now();
  const std::int64_t minutosEntre =
      std::abs(MilliSecondsBetween(TimeOf(agora), lido.Hora)) / 60000;  // whole minutes, either way
  const bool paradaRecente = lido.Status == "0" && lido.Data && *lido.Data == DateOf(agora) &&
                             minutosEntre <= kMinutosFinalizacaoManual;
  if (paradaRecente && !pAbrindoMonitor && !vAtualizando) return false;

  const TFormatSettings& formato = FormatSettings();
  vLog.Debug(this, "Validou Finalizacao API Manual. Data: " +
                               FormatDateTime(formato.ShortDateFormat, lido.Data.value_or(0)) +
                               " Hora: " + FormatDateTime(formato.LongTimeFormat, lido.Hora));
  return true;
}
