// The health check of a swapped issuer: started by the cycle itself, it must answer within its
// limit; otherwise it is asked to stop, ended by the process id the cycle started it under when it
// does not, the previous executable is put back and started, and the check goes on until that one
// answers. Every wait is measured on the monotonic clock, so a step of the time of day changes none.
#include "Controller.CicloAtualizacao.h"
#include "update/Interface.RestauracaoVersao.h"
#include "update/Model.Produtos.h"

namespace {

constexpr std::chrono::milliseconds kPausaInicioEmissor{2000};
constexpr std::chrono::milliseconds kPausaFinalizacao{1000};

std::string Segundos(std::chrono::milliseconds pTempo) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(pTempo).count());
}

}  // namespace

void TCicloAtualizacao::VerificaSaudeEmissor(TEstadoCiclo pEstado) {
  vAtualizando = true;
  if (AguardaRespostaEmissor(pEstado, vAmbiente.LimiteRespostaEmissor)) {
    Conclui(pEstado, TEtapaAtualizacao::Concluido, TDesfechoAtualizacao::Instalada);
    return;
  }
  // Oriel is ending: the check stays pending and the next start takes it up.
  if (vGuarda.Encerrando()) return;
  EncerraEmissorNovo(pEstado);
  RestauraEmissor(pEstado);
}

// Starts the issuer whenever none runs, until it answers or the limit passes; false then, or when
// Oriel is ending. Start requests go out at once: the status left by the check before the swap
// says nothing about the new issuer.
bool TCicloAtualizacao::AguardaRespostaEmissor(TEstadoCiclo& pEstado, std::chrono::milliseconds pLimite) {
  const Clock::MonotonicTime inicio = vRelogio.Monotonic();
  while (!vGuarda.Encerrando()) {
    if (vGuarda.ProcessosRodando() == 0) IniciaEmissor(pEstado);
    vRelogio.Sleep(kPausaInicioEmissor);
    if (EmissorResponde()) return true;
    if (vRelogio.ElapsedSince(inicio) >= pLimite) return false;
  }
  return false;
}

void TCicloAtualizacao::IniciaEmissor(TEstadoCiclo& pEstado) {
  vLog.Debug(vRemetente, "Iniciando API pela VerificaVersaoNova");
  const platform::StartResult iniciado = vGuarda.Inicia();
  if (!iniciado.started || iniciado.pid == 0) return;
  // Kept with the state, so that a restarted Oriel can still end this very process.
  pEstado.Processo = iniciado.pid;
  Registra(pEstado);
}

void TCicloAtualizacao::EncerraEmissorNovo(const TEstadoCiclo& pEstado) {
  if (vGuarda.ProcessosRodando() == 0) return;
  vGuarda.PedeFinalizacao();
  const Clock::MonotonicTime inicio = vRelogio.Monotonic();
  while (vGuarda.ProcessosRodando() > 0 && vRelogio.ElapsedSince(inicio) < vAmbiente.CarenciaFinalizacao)
    vRelogio.Sleep(kPausaFinalizacao);
  if (vGuarda.ProcessosRodando() == 0) return;
  const bool encerrado =
      pEstado.Processo != 0 && vAmbiente.EncerraProcesso && vAmbiente.EncerraProcesso(pEstado.Processo, Emissor());
  if (encerrado)
    vLog.Erro(vRemetente, "A nova versão do Veltra NFC-e não finalizou em " + Segundos(vAmbiente.CarenciaFinalizacao) +
                              " segundos após o pedido e foi encerrada (processo " + std::to_string(pEstado.Processo) +
                              ").");
  else
    vLog.Erro(vRemetente,
              "A nova versão do Veltra NFC-e não finalizou após o pedido e não foi iniciada por este "
              "ciclo: ela não foi encerrada.");
  // The ended process leaves the process list a moment later.
  const Clock::MonotonicTime encerramento = vRelogio.Monotonic();
  while (vGuarda.ProcessosRodando() > 0 && vRelogio.ElapsedSince(encerramento) < vAmbiente.CarenciaFinalizacao)
    vRelogio.Sleep(kPausaFinalizacao);
}

void TCicloAtualizacao::RestauraEmissor(TEstadoCiclo pEstado) {
  // Recorded first: a crash from here on finishes the rollback at the next start.
  pEstado.Etapa = TEtapaAtualizacao::Revertido;
  pEstado.Processo = 0;
  Registra(pEstado);
  const bool restaurado = vAmbiente.Restauracao->RestauraVersaoAnterior(Emissor());
  vAmbiente.Restauracao->RecusaVersaoInstalada(kComplementoApi);
  vLog.Erro(vRemetente, "A nova versão do Veltra NFC-e não respondeu em " + Segundos(vAmbiente.LimiteRespostaEmissor) +
                            " segundos; " +
                            (restaurado ? "a versão anterior foi restaurada de VERSOES_OLD"
                                        : "não foi possível restaurar a versão anterior de VERSOES_OLD") +
                            " e esta versão não será instalada novamente.");
  Conclui(pEstado, TEtapaAtualizacao::Revertido, TDesfechoAtualizacao::Revertida);
  // The previous issuer is started and watched until it answers, within the limit again; past
  // it, the status checks keep starting it.
  if (!AguardaRespostaEmissor(pEstado, vAmbiente.LimiteRespostaEmissor) && !vGuarda.Encerrando())
    vLog.Erro(vRemetente, "A versão anterior do Veltra NFC-e não respondeu em " +
                              Segundos(vAmbiente.LimiteRespostaEmissor) + " segundos após ser restaurada.");
}

// The issuer was not swapped this cycle (not the time, busy, still running after the stop
// request, or the swap failed): started again when none runs, without waiting for an answer.
void TCicloAtualizacao::AguardaEmissorDeixadoComoEstava() {
  const Clock::MonotonicTime inicio = vRelogio.Monotonic();
  while (!vGuarda.Encerrando() && vGuarda.ProcessosRodando() == 0) {
    vLog.Debug(vRemetente, "Iniciando API pela VerificaVersaoNova");
    vPainel.ExecutarAPI();
    vRelogio.Sleep(kPausaInicioEmissor);
    if (vRelogio.ElapsedSince(inicio) >= vAmbiente.LimiteRespostaEmissor) return;
  }
}
