#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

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
