#pragma once

#include <filesystem>

#include "platform/Platform.Owners.h"

namespace platform {

// The same, read from a process folder laid out as the kernel's /proc (its net/tcp and net/tcp6
// tables), which the portable call reads; tests give one of their own.
std::optional<std::vector<UserId>> ListeningSocketOwners(const std::string& address, int port,
                                                         const std::filesystem::path& procFolder);

}  // namespace platform
