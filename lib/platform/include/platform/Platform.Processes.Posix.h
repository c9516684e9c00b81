#pragma once

#include <filesystem>

#include "platform/Platform.Processes.h"

namespace platform {

// The same, read from a process folder laid out as the kernel's /proc, which the portable calls
// read; tests give one of their own.
std::optional<std::vector<ProcessEntry>> TakeProcessSnapshot(const std::filesystem::path& procFolder);
int CountProcessesNamed(std::string_view name, const std::filesystem::path& procFolder);
int CountProcessesNamed(std::string_view name, const TrustedUsers& owners, const std::filesystem::path& procFolder);

}  // namespace platform
