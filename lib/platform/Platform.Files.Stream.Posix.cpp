/*
 * Opens a C stream whose descriptor closes on exec, by adding "e" to the mode.
 */
#include <string>

#include "platform/Platform.Files.h"

namespace platform {

std::FILE* OpenFileStream(const std::filesystem::path& file, const char* mode) {
  const std::string closedOnExec = std::string(mode) + "e";
  return std::fopen(file.c_str(), closedOnExec.c_str());
}

}  // namespace platform
