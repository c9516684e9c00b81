#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Full path of the running executable.
std::filesystem::path ExecutablePath();

// Folder of the running executable, with its trailing separator.
std::string ExecutableFolder();

// Last modification time of a file; empty when it does not exist or cannot be read.
std::optional<std::chrono::system_clock::time_point> FileModificationTime(const std::filesystem::path& file);

// Sets the last modification time; false when the file cannot be touched.
bool SetFileModificationTime(const std::filesystem::path& file, std::chrono::system_clock::time_point time);

}  // namespace platform

namespace platform {

// Our texts are UTF-8; a path is the system's own form (UTF-16 on Windows, where a narrow path
// would be read in the ANSI code page and garble "Configuração.ini"). Every path built from a text,
// and every text shown for a path, goes through these two.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);
// The same with "/" between the parts on every system, for texts compared or stored across systems.
std::string GenericUtf8FromPath(const std::filesystem::path& path);

}  // namespace platform
