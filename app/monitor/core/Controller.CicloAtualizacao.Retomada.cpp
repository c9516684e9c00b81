// What a cycle stopped before its end (a crash, a logout, a power cut) left, taken up at the next
// start from the state it wrote; the run without a window; the signal of a new copy of Oriel.
#include <exception>

#include "Controller.CicloAtualizacao.h"
#include "foundation/Util.GlobalVAR.h"
#include "platform/Platform.Files.h"
#include "update/Interface.AtualizacaoAutomatica.h"
#include "update/Interface.RestauracaoVersao.h"
#include "update/Model.Produtos.h"
#include "platform/Platform.Paths.h"

namespace {

bool Pendente(const TEstadoCiclo& pEstado) {
  switch (pEstado.Etapa) {
    case TEtapaAtualizacao::Instalacao:
    case TEtapaAtualizacao::VerificacaoSaude:
    case TEtapaAtualizacao::Revertido:
      return !pEstado.Produto.empty();
    case TEtapaAtualizacao::Consulta:
    case TEtapaAtualizacao::Preverificacao:
    case TEtapaAtualizacao::Busca:
    case TEtapaAtualizacao::Preparo:
    case TEtapaAtualizacao::ParadaEmissor:
      return true;  // nothing was swapped: only the step under way is cleared
    default:
      return false;
  }
}

}  // namespace

void TCicloAtualizacao::Retoma() {
  // The service account's runs take up their own state.
  if (vAmbiente.Modo.PorServico || !vAmbiente.Restauracao) return;
  const TEstadoCiclo estado = Registro().Le();
  if (!Pendente(estado) || !Reserva()) return;
  const bool iniciada = vTarefas.Inicia([this, estado] {
    try {
      RetomaEstado(estado);
    } catch (const std::exception& e) {
      vLog.Erro(vRemetente, e.what());
    }
    vAtualizando = false;
    vEmAndamento = false;
  });
  if (!iniciada) vEmAndamento = false;
}

bool TCicloAtualizacao::ExecutaCicloUnico() {
  if (!vAmbiente.Atualizacao || !vAmbiente.Restauracao) {
    vLog.Erro(vRemetente, "Atualização não realizada: o serviço de atualização não está configurado.");
    return false;
  }
  if (!Reserva()) return false;
  const TEstadoCiclo estado = Registro().Le();
  try {
    if (Pendente(estado)) RetomaEstado(estado);
  } catch (const std::exception& e) {
    vLog.Erro(vRemetente, e.what());
  }
  vAtualizando = false;
  // Any time of day: the service's timer chose the moment.
  vPrimeiraTentativaAtualizacao = true;
  Ciclo();
  return true;
}

void TCicloAtualizacao::RetomaEstado(TEstadoCiclo pEstado) {
  IAtualizacaoAutomatica* atualizacao = vAmbiente.Atualizacao;
  const bool emissor = pEstado.Produto == kComplementoApi;
  const std::string executavel = emissor ? Emissor() : platform::Utf8FromPath(vAmbiente.ExecutavelMonitor);
  const auto novaInstalada = [&] {
    return atualizacao && atualizacao->VersaoInstalada(pEstado.Produto) == pEstado.VersaoNova;
  };
  switch (pEstado.Etapa) {
    case TEtapaAtualizacao::Instalacao:
      // A swap cut short is finished when the new file is already in place, else left undone:
      // the previous file is still there and the copy waits for the next cycle.
      if (atualizacao && !novaInstalada()) atualizacao->TemNovaVersaoLocalBaixada(executavel, CaminhoVersoes());
      if (!novaInstalada()) {
        vLog.Debug(vRemetente, "Atualização interrompida antes da troca: a versão anterior segue instalada.");
        Registra({});
        return;
      }
      pEstado.Etapa = TEtapaAtualizacao::VerificacaoSaude;
      Registra(pEstado);
      [[fallthrough]];
    case TEtapaAtualizacao::VerificacaoSaude:
      vLog.Debug(vRemetente, "Retomando a verificação da nova versão " + pEstado.VersaoNova + " (" + pEstado.Produto +
                                 ") interrompida.");
      // Oriel's own new copy proves itself by running: its first status check ends the check.
      if (emissor) VerificaSaudeEmissor(pEstado);
      return;
    case TEtapaAtualizacao::Revertido:
      // A rollback cut short: the refusal is recorded last, so a version still recorded as
      // installed means it was not finished.
      if (!novaInstalada()) return;
      vAmbiente.Restauracao->RestauraVersaoAnterior(executavel);
      vAmbiente.Restauracao->RecusaVersaoInstalada(pEstado.Produto);
      vLog.Erro(vRemetente, "A restauração interrompida da versão anterior de " + executavel + " foi concluída.");
      Conclui(pEstado, TEtapaAtualizacao::Revertido, TDesfechoAtualizacao::Revertida);
      if (emissor) AguardaRespostaEmissor(pEstado, vAmbiente.LimiteRespostaEmissor);
      return;
    default:
      Registra({});
      return;
  }
}

void TCicloAtualizacao::PrimeiraVerificacaoConcluida() {
  if (vAmbiente.IniciadaPelaAtualizacao) {
    try {
      platform::ReplaceFileContent(vAmbiente.ExecutavelMonitor.parent_path() / kSinalNovaCopia, VersaoSistema,
                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    } catch (const std::exception& e) {
      vLog.Erro(vRemetente,
                std::string("Não foi possível avisar que a nova versão do monitor está no ar. Motivo: ") + e.what());
    }
    return;
  }
  if (vAmbiente.Modo.PorServico) return;
  // The copy that installed this one was stopped before it saw it come up: this copy is the proof.
  const TEstadoCiclo estado = Registro().Le();
  if (estado.Produto == kComplementoMonitor && estado.Etapa == TEtapaAtualizacao::VerificacaoSaude &&
      estado.VersaoNova == VersaoSistema)
    Conclui(estado, TEtapaAtualizacao::Concluido, TDesfechoAtualizacao::Instalada);
}
