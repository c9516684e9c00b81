/*
 * Decides whether this program or the service manager starts the issuer. DecideModoServico weighs
 * the service's state and the folder's owner and logs its choice; IniciadorDoEmissor turns that
 * choice into a start function of one signature, so its caller need not tell the modes apart.
 * IniciaEmissorDaPasta is a direct start, with a further check when run as administrator.
 */
#include "Oriel.ModoServico.Decisao.h"

#include <filesystem>

#include "foundation/Util.AlteravelPorOutros.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.CheckedProgram.h"
#include "platform/Platform.Paths.h"

namespace {

// Only these three states count as installed; with any other, the monitor does the work itself.
bool Instalado(platform::ServiceState pEstado) {
  return pEstado == platform::ServiceState::Running || pEstado == platform::ServiceState::Stopped ||
         pEstado == platform::ServiceState::Paused;
}

}  // namespace

TModoServico DecideModoServico(const TAmbienteModoServico& pAmbiente, TLogArquivo& pLog) {
  const platform::ServiceState estado = pAmbiente.EstadoServico(kServicoEmissor);
  const std::string servico = kServicoEmissor;
  TModoServico modo;
  // Instalado would turn Unknown down as well; the separate test lets the log tell a manager that
  // did not reply from a service that is not there.
  if (estado == platform::ServiceState::Unknown) {
    pLog.Info(nullptr, "Modo de execução: o gerenciador de serviços não respondeu sobre " + servico +
                           "; o monitor inicia o emissor e aplica as atualizações.");
  } else if (!Instalado(estado)) {
    pLog.Info(nullptr,
              "Modo de execução: sem o serviço " + servico + "; o monitor inicia o emissor e aplica as atualizações.");
  } else if (pAmbiente.DonoDaPasta && *pAmbiente.DonoDaPasta == pAmbiente.UsuarioAtual) {
    // The folder's owner is taken for the service's account, so running as that owner means there
    // is no one else to ask.
    pLog.Info(nullptr, "Modo de execução: conta do serviço " + servico +
                           "; o monitor inicia o emissor e aplica as atualizações.");
  } else {
    // Reached when the service is installed and the folder's owner is another account or is not
    // known.
    modo.PorServico = true;
    pLog.Info(nullptr, "Modo de execução: o emissor e as atualizações ficam com a conta do serviço " + servico +
                           "; o monitor pede ao gerenciador de serviços.");
  }
  return modo;
}

TIniciaPrograma IniciadorDoEmissor(const TModoServico& pModo, TIniciaServico pIniciaServico,
                                   TIniciaPrograma pIniciaPrograma) {
  if (!pModo.PorServico) return pIniciaPrograma;
  // The program's path is ignored, because the service is started by its name. The starter is
  // moved into the lambda, which outlives this call.
  return [inicia = std::move(pIniciaServico)](const std::string&) {
    platform::StartResult resultado;
    std::string motivo;
    resultado.started = inicia(kServicoEmissor, motivo);
    // The starter reports only yes or no, so each refusal becomes the access denied code, and the
    // reason travels in the error text.
    resultado.shellResult = resultado.started ? platform::kShellStarted : platform::kShellAccessDenied;
    if (!resultado.started)
      resultado.error = "o gerenciador de serviços recusou iniciar " + std::string(kServicoEmissor) +
                        (motivo.empty() ? "" : ": " + motivo);
    return resultado;
  };
}

platform::StartResult IniciaEmissorDaPasta(const std::string& pPrograma) {
  if (!platform::RunningAsAdministrator()) return platform::StartProgramDetached(pPrograma);
  const std::filesystem::path caminho(pPrograma);
  // As administrator, a program that others may change would run their code with full rights, so
  // the check must come before the start. Both go through this same object.
  const platform::CheckedProgram programa(caminho.parent_path(), platform::Utf8FromPath(caminho.filename()));
  if (const std::optional<std::string> alteravel = AlteravelAlemDoAdministrador(programa))
    return {false, "o emissor não foi iniciado como root porque " + *alteravel, platform::kShellAccessDenied};
  return programa.StartDetached();
}
