#include "UVeltraNFCeStarter.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include "Kindler.Sistema.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.Shell.h"
#include "platform/Platform.Paths.h"

namespace {

// Who besides the administrator may change the path; empty when nobody.
std::optional<std::string> QuemMaisAltera(const std::filesystem::path& pCaminho) {
  const std::optional<platform::FileControl> controle = platform::ControlOf(pCaminho);
  if (!controle || controle->OnlyAdministratorMayChange()) return std::nullopt;
  if (controle->othersMayWrite) return "qualquer usuário";
  if (!controle->ownerIsAdministrator) return "seu dono, " + controle->owner;
  return "usuários do seu grupo";
}

// As the administrator, whatever others may replace would run with the administrator's rights:
// the folder and the issuer must be the administrator's alone. A missing issuer is left to the
// start, which reports it.
std::optional<std::string> MotivoParaNaoIniciarComoAdministrador(const std::string& pPasta,
                                                                 const std::string& pEmissor) {
  if (!platform::RunningAsAdministrator()) return std::nullopt;
  std::optional<std::string> motivo;
  if (const auto quem = QuemMaisAltera(platform::PathFromUtf8(pPasta)))
    motivo = "a pasta " + pPasta + " pode ser alterada por " + *quem;
  else if (const auto quemEmissor = QuemMaisAltera(platform::PathFromUtf8(pEmissor)))
    motivo = "o executável " + pEmissor + " pode ser alterado por " + *quemEmissor;
  if (!motivo) return std::nullopt;
  return RecusaComoAdministrador(*motivo);
}

}  // namespace

TVeltraNFCeStarter::TVeltraNFCeStarter(TLogArquivo& pLog, std::string pPastaAplicacao)
    : vLog(pLog), vPastaAplicacao(std::move(pPastaAplicacao)) {}

void TVeltraNFCeStarter::ServiceExecute(const TVeltraNFCeStarter*) {
  try {
    const std::string caminho = vPastaAplicacao + kNomeEmissor;
    vLog.Info(this, "Executando API: " + caminho);
    if (const auto motivo = MotivoParaNaoIniciarComoAdministrador(vPastaAplicacao, caminho)) {
      vLog.Info(this, "Erro ao executar API: " + *motivo);
      return;
    }
    const platform::StartResult retorno = platform::StartProgramDetached(caminho);
    vLog.Info(this, "Enviado comando ShellExecute para o Windows. Retorno: " + std::to_string(retorno.shellResult));
  } catch (const std::exception& e) {
    vLog.Info(this, std::string("Erro ao executar API: ") + e.what());
  }
}
