// Start and stop of the issuer: automatic and operator's start, operator's stop with its record,
// and the stop request left in a file by another program.
#include <exception>

#include "Controller.Painel.h"
#include "Interface.ApiEmissor.h"
#include "issuerapi/Model.NFCEApi.h"
#include "foundation/Util.LogArquivo.h"
#include "uMessageUtil.h"

namespace {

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
  vExibicao.NaTela([this] { vView.CursorJanela(true); });
  AoSair restauraCursor([this] { vExibicao.NaTela([this] { vView.CursorJanela(false); }); });

  // One copy may be up without answering yet; the limit is two.
  if (vGuarda.ProcessosRodando() < 2) {
    vAPIRodando = false;
    vLog.Debug(this, "Executando API: " + vGuarda.Executavel());
    vExibicao.NaTela([this] { vExibicao.EmissorIniciado(vRelogio.Now()); });
    vTarefas.Inicia([this] {
      vGuarda.Inicia();
      vExibicao.ExibeStatus("Iniciando sistema. Aguarde...");
    });
  } else {
    vLog.Debug(nullptr, "O aplicativo já está em execução.");
    vAPIRodando = true;
  }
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

bool TfrmPainel::FinalizaEmissorEAguarda(bool pRegistraParadaManual) {
  vView.CursorAplicacao(true);
  vExibicao.HabilitaFinalizarAPI(false);
  std::exception_ptr falha;
  try {
    vGuarda.PedeFinalizacao();
    if (pRegistraParadaManual) GravaFinalizacaoAPIManual();
    vGuarda.AguardaFinalizacao();  // the window takes no input meanwhile
  } catch (...) {
    falha = std::current_exception();
  }
  vExibicao.HabilitaFinalizarAPI(true);
  vView.CursorAplicacao(false);
  if (!falha) return true;
  vLog.Erro(this, MensagemDe(falha));
  TMessageUtil::Erro(MensagemDe(falha));
  return false;
}

void TfrmPainel::FinalizarComConfirmacao() {
  const std::unique_ptr<TProcessosEmExecucaoResponse> processos = vApi.ProcessosEmExecucao();
  if (processos && processos->processosEmExecucao() &&
      !TMessageUtil::Pergunta("O Veltra NFC-e está com trabalho em andamento (" + processos->processos() +
                              "). Finalizar mesmo assim?"))
    return;
  btnFinalizarAPIClick();
}

void TfrmPainel::btnFinalizarAPIClick() {
  if (!FinalizaEmissorEAguarda(true)) return;
  vExibicao.ParadoPeloOperador();
  vOuvinte.EmissorFinalizadoPeloOperador();
}

void TfrmPainel::tmrFinalizaEmissorTimer() {
  if (!vGuarda.IniciaFinalizacaoPorArquivo()) return;
  AoSair limpaMarca([this] { vGuarda.TerminaFinalizacaoPorArquivo(); });
  if (!vGuarda.RetiraPedidoDeParada()) return;

  // From here on a status check that finds the issuer silent must not start it again: it was
  // stopped on request and Oriel is ending.
  vGuarda.MarcaEncerramento(true);
  if (FinalizaEmissorEAguarda(false))
    vAplicacao.Terminate();
  else
    vGuarda.MarcaEncerramento(false);
}

void TfrmPainel::GravaFinalizacaoAPIManual() { vGuarda.GravaFinalizacaoAPIManual(); }

void TfrmPainel::ApagaFinalizacaoAPIManual() { vGuarda.ApagaFinalizacaoAPIManual(); }

bool TfrmPainel::ValidaFinalizacaoAPIManual(bool pAbrindoMonitor) {
  return vGuarda.ValidaFinalizacaoAPIManual(pAbrindoMonitor, vCiclo.Atualizando());
}
