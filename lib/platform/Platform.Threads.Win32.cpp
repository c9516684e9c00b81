/*
 * Asks Windows for the calling thread's id on every call.
 */
#include "platform/Platform.Threads.h"

#include <windows.h>

namespace platform {

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(GetCurrentThreadId()); }

}  // namespace platform
