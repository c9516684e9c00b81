#pragma once

#include <cstdint>

namespace platform {

// The system's id of the calling thread, as process listings and debuggers show it.
std::uint32_t CurrentThreadId();

}  // namespace platform
