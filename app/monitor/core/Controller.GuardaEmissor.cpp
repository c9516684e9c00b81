/*
 * Starts the issuer, asks it to stop, and decides whether an automatic start is allowed. An
 * operator's stop is written to a record in the application folder; later automatic starts read it
 * and hold off for a few minutes on the same day. A stop request can also arrive as a file, which
 * counts only when its owner is on the configured list. Two atomic flags, one for a file request
 * being handled and one for the program ending, are shared between callers.
 */
#include "Controller.GuardaEmissor.h"

#include <cstdlib>

#include "Interface.ApiEmissor.h"
#include "Util.FinalizacaoManual.h"
#include "foundation/Util.FormatSettings.h"
#include "platform/Platform.Paths.h"

namespace {

constexpr std::chrono::milliseconds kEsperaFinalizacao{10000};
constexpr std::int64_t kMinutosFinalizacaoManual = 5;

}  // namespace

// vLog is bound through vAmbiente, so vAmbiente must stay declared before it in the class, and its
// Log pointer must not be null.
TGuardaEmissor::TGuardaEmissor(TAmbienteEmissor pAmbiente, LogSender pRemetente)
    : vAmbiente(std::move(pAmbiente)), vLog(*vAmbiente.Log), vRemetente(std::move(pRemetente)) {}

std::string TGuardaEmissor::Executavel() const {
  return platform::Utf8FromPath(vAmbiente.PastaAplicacao / kExecutavelEmissor);
}

int TGuardaEmissor::ProcessosRodando() const { return vAmbiente.ContaProcessos(kExecutavelEmissor); }

platform::StartResult TGuardaEmissor::Inicia() const {
  const std::string comando = Executavel();
  const platform::StartResult iniciado = vAmbiente.IniciaPrograma(comando);
  // The failure is logged here and also returned, so callers need not log it again.
  if (!iniciado.started) vLog.Erro(vRemetente, "Não foi possível iniciar " + comando + ": " + iniciado.error);
  return iniciado;
}

void TGuardaEmissor::PedeFinalizacao() const {
  vLog.Debug(vRemetente, "Finalizando a API para atualizar a versão.");
  vAmbiente.Api->FinalizaAPI();
  vLog.Debug(vRemetente, "Aguardando a API finalizar.");
}

// A fixed wait of ten seconds that blocks the calling thread. It does not check whether the issuer
// ended; callers that need to know count the processes afterwards.
void TGuardaEmissor::AguardaFinalizacao() const { vAmbiente.Relogio->Sleep(kEsperaFinalizacao); }

bool TGuardaEmissor::PodeIniciarAutomaticamente(bool pAbrindoMonitor, bool pAtualizando) const {
  // The record is consulted last, so its file is read and its log lines written only when the
  // other two conditions hold.
  return !vEncerrando && ProcessosRodando() == 0 && ValidaFinalizacaoAPIManual(pAbrindoMonitor, pAtualizando);
}

void TGuardaEmissor::GravaFinalizacaoAPIManual() const {
  vLog.Debug(vRemetente, "Grava informações de fechamento manual da API.");
  TRegistroFinalizacaoManual(vAmbiente.PastaAplicacao).Grava(vAmbiente.Relogio->Now());
}

void TGuardaEmissor::ApagaFinalizacaoAPIManual() const {
  vLog.Debug(vRemetente, "Apaga informações de fechamento manual da API.");
  TRegistroFinalizacaoManual(vAmbiente.PastaAplicacao).Apaga();
}

bool TGuardaEmissor::ValidaFinalizacaoAPIManual(bool pAbrindoMonitor, bool pAtualizando) const {
  vLog.Debug(vRemetente, "Valida Finalizacao APIManual.");
  const TRegistroFinalizacaoManual registro(vAmbiente.PastaAplicacao);
  if (!registro.Existe()) {
    vLog.Debug(vRemetente, "Validou Finalizacao API Manual.");
    return true;
  }
  const TRegistroFinalizacaoManual::Conteudo lido = registro.Le(*vAmbiente.Relogio);
  const TDateTime agora = vAmbiente.Relogio->Now();
  // Division drops the seconds: a difference of 5 min 59 s gives 5 and still counts as recent,
  // while 6 min does not.
  const std::int64_t minutosEntre =
      std::abs(MilliSecondsBetween(TimeOf(agora), lido.Hora)) / 60000;  // whole minutes, either way
  const bool paradaRecente =
      lido.Status == "0" && lido.Data && *lido.Data == DateOf(agora) && minutosEntre <= kMinutosFinalizacaoManual;
  // Opening the monitor or running an update overrides even a recent manual stop.
  if (paradaRecente && !pAbrindoMonitor && !pAtualizando) return false;

  const TFormatSettings& formato = FormatSettings();
  // A record without a readable date is logged with day zero instead of failing.
  vLog.Debug(vRemetente,
             "Validou Finalizacao API Manual. Data: " + FormatDateTime(formato.ShortDateFormat, lido.Data.value_or(0)) +
                 " Hora: " + FormatDateTime(formato.LongTimeFormat, lido.Hora));
  return true;
}

bool TGuardaEmissor::RetiraPedidoDeParada() const {
  // The error_code overload does not throw; a failed lookup reads as no request.
  std::error_code erro;
  if (!std::filesystem::exists(vAmbiente.ArquivoFinalizaEmissor, erro)) return false;
  // Others may be able to create the file where it is looked for: only a request of a trusted
  // account stops the issuer, and another's is neither obeyed nor removed.
  const auto dono = platform::FileOwner(vAmbiente.ArquivoFinalizaEmissor);
  // An owner that cannot be determined is treated like a foreign one.
  if (!dono || !vAmbiente.DonosConfiaveis.Includes(*dono)) {
    // exchange returns the previous value, so the alert is logged once per guard object, however
    // often the file is checked.
    if (!vPedidoAlheioAvisado.exchange(true))
      vLog.Alerta(vRemetente,
                  "Pedido de finalização ignorado: " + platform::Utf8FromPath(vAmbiente.ArquivoFinalizaEmissor) +
                      " pertence a outro usuário.");
    return false;
  }
  // A file that cannot be deleted does not stop the request; a new Oriel acts on it again.
  if (!std::filesystem::remove(vAmbiente.ArquivoFinalizaEmissor, erro) && erro)
    vLog.Erro(vRemetente, "Não foi possível apagar " + platform::Utf8FromPath(vAmbiente.ArquivoFinalizaEmissor) + ": " +
                              erro.message());
  return true;
}

bool TGuardaEmissor::IniciaFinalizacaoPorArquivo() {
  bool finalizando = false;
  // Only the caller that turns the flag from false to true gets true, and it must call
  // TerminaFinalizacaoPorArquivo afterwards, or later requests are turned away.
  return vFinalizandoAPI.compare_exchange_strong(finalizando, true);
}
