#include "UVeltraNFCeStarter.h"

#include <exception>
#include <optional>
#include <utility>

#include "Kindler.Sistema.h"
#include "foundation/Util.LogArquivo.h"
#include "foundation/Util.AlteravelPorOutros.h"
#include "platform/Platform.CheckedProgram.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.Shell.h"

namespace {

// As the administrator, whatever others may replace would run with the administrator's rights:
// the folder, the folders above it and the issuer must be the administrator's alone.
std::optional<std::string> MotivoParaNaoIniciarComoAdministrador(const platform::CheckedProgram& pEmissor) {
  if (!platform::RunningAsAdministrator()) return std::nullopt;
  const std::optional<std::string> alteravel = AlteravelAlemDoAdministrador(pEmissor);
  if (!alteravel) return std::nullopt;
  return RecusaComoAdministrador(*alteravel);
}

}  // namespace

TVeltraNFCeStarter::TVeltraNFCeStarter(TLogArquivo& pLog, std::string pPastaAplicacao)
    : vLog(pLog), vPastaAplicacao(std::move(pPastaAplicacao)) {}

void TVeltraNFCeStarter::ServiceExecute(const TVeltraNFCeStarter*) {
  try {
    vLog.Info(this, "Executando API: " + vPastaAplicacao + kNomeEmissor);
    // Opened once: what is examined is what starts, whatever is renamed meanwhile.
    const platform::CheckedProgram emissor(vPastaAplicacao, kNomeEmissor);
    if (const auto motivo = MotivoParaNaoIniciarComoAdministrador(emissor)) {
      vLog.Info(this, "Erro ao executar API: " + *motivo);
      return;
    }
    const platform::StartResult retorno = emissor.StartDetached();
    vLog.Info(this, "Enviado comando ShellExecute para o Windows. Retorno: " + std::to_string(retorno.shellResult));
  } catch (const std::exception& e) {
    vLog.Info(this, std::string("Erro ao executar API: ") + e.what());
  }
}
