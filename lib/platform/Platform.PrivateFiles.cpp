/*
 * Turns the making of a private folder into a message: empty when the folder can be used,
 * otherwise the reason it cannot.
 */
#include "platform/Platform.PrivateFiles.h"

#include "platform/Platform.Owners.h"

namespace platform {

std::string CreateOwnFolder(const std::filesystem::path& folder) {
  const bool made = CreatePrivateFolder(folder);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(folder, error);
  // Tested before `made`, so a link gets its own message.
  if (std::filesystem::is_symlink(status)) return "a pasta " + folder.string() + " é um link";
  if (!made || !std::filesystem::is_directory(status)) return "não foi possível criar a pasta " + folder.string();
  if (FileOwner(folder) != CurrentUser()) return "a pasta " + folder.string() + " pertence a outro usuário";
  return "";
}

}  // namespace platform
