#include "platform/Platform.CheckedProgram.h"

namespace platform {

std::filesystem::path CheckedProgram::FolderPath(const std::filesystem::path& folder) {
  const std::filesystem::path normal = std::filesystem::absolute(folder).lexically_normal();
  // Without a trailing separator, so that the folders above are its parent paths.
  return normal.has_filename() || normal == normal.root_path() ? normal : normal.parent_path();
}

}  // namespace platform
