#pragma once

#include <string>

namespace platform {

// This machine's network name; empty when the system does not tell it.
std::string HostName();

}  // namespace platform
