#include "platform/Platform.Threads.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

std::uint32_t CurrentThreadId() {
  // Asked once per thread: the call enters the kernel.
  thread_local const auto id = static_cast<std::uint32_t>(::syscall(SYS_gettid));
  return id;
}

}  // namespace platform
