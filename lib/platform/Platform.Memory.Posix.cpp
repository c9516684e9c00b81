#include "platform/Platform.Memory.h"

#include <malloc.h>

#include <fstream>
#include <limits>
#include <string>

namespace platform {

// Setting the threshold also turns off glibc's sliding threshold, which after one large block
// freed would serve the next ones from the heap and keep them.
void ReturnBlocksFromSizeToSystem(std::size_t size) { ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(size)); }

void ReleaseFreedMemory() { ::malloc_trim(0); }

std::optional<std::size_t> ResidentMemory(std::int64_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string campo;
  while (status >> campo) {
    if (campo == "VmRSS:") {
      std::size_t kib = 0;
      if (status >> kib) return kib * 1024;
      return std::nullopt;
    }
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return std::nullopt;
}

}  // namespace platform
