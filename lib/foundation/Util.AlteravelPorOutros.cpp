/*
 * Puts into Portuguese words who could change a file or folder, judging by its write permissions
 * and owner. AlteravelAlemDoAdministrador gets the changeable path from the checked program and
 * passes it through the other functions to build one sentence.
 */
#include "foundation/Util.AlteravelPorOutros.h"
#include "platform/Platform.Paths.h"

std::string OutrosQueAlteram(const platform::FileControl& pControle) {
  // The wider group is tested first, so it is the one named when both flags are set.
  if (pControle.othersMayWrite) return "qualquer usuário";
  if (pControle.groupMayWrite) return "usuários do seu grupo";
  return "";
}

std::string QuemAlemDoAdministradorAltera(const platform::FileControl& pControle) {
  if (const std::string outros = OutrosQueAlteram(pControle); !outros.empty()) return outros;
  // Empty when the administrator is the owner and nobody else may write.
  return pControle.ownerIsAdministrator ? "" : "seu dono, " + pControle.owner;
}

std::string PodeSerAlterado(const std::filesystem::path& pCaminho, bool pPasta, const std::string& pQuem) {
  return pPasta ? "a pasta " + platform::Utf8FromPath(pCaminho) + " pode ser alterada por " + pQuem
                : "o executável " + platform::Utf8FromPath(pCaminho) + " pode ser alterado por " + pQuem;
}

std::optional<std::string> AlteravelAlemDoAdministrador(const platform::CheckedProgram& pPrograma) {
  const std::optional<platform::ChangeableBy> alteravel = pPrograma.ChangeableByOthers();
  if (!alteravel) return std::nullopt;
  return PodeSerAlterado(alteravel->path, alteravel->folder, QuemAlemDoAdministradorAltera(alteravel->control));
}
