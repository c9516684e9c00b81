/*
 * Builds the Portuguese messages for refused writes, one for symbolic links and one for files of
 * another user; LinkRefused carries the first as its what() text.
 */
#include "platform/Platform.Files.h"

namespace platform {

std::string LinkRefusedMessage(const std::filesystem::path& file) {
  return "O arquivo " + file.string() + " é um link simbólico: recusado, nada foi gravado nele.";
}

std::string ForeignOwnerMessage(const std::filesystem::path& file) {
  return "O arquivo " + file.string() + " pertence a outro usuário: recusado, nada foi gravado nele.";
}

LinkRefused::LinkRefused(const std::filesystem::path& file) : std::runtime_error(LinkRefusedMessage(file)) {}

}  // namespace platform
