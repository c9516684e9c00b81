#include "platform/Platform.Paths.h"

namespace platform {

// The standard library converts between UTF-8 and the system's path form on each system; only the
// char8_t forms say the text is UTF-8 (a plain std::string is taken as the system's code page).
std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string GenericUtf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace platform
