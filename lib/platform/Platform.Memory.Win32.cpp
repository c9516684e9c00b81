#include "platform/Platform.Memory.h"

#include <malloc.h>
#include <windows.h>
#include <psapi.h>

namespace platform {

// The Windows heap already takes large blocks from the system one by one and gives them back
// when freed; it has no threshold to set.
void ReturnBlocksFromSizeToSystem(std::size_t) {}

void ReleaseFreedMemory() {
  _heapmin();
  HeapCompact(GetProcessHeap(), 0);
}

std::optional<std::size_t> ResidentMemory(std::int64_t pid) {
  const HANDLE processo = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!processo) return std::nullopt;
  PROCESS_MEMORY_COUNTERS contadores{};
  const bool lido = K32GetProcessMemoryInfo(processo, &contadores, sizeof contadores) != 0;
  CloseHandle(processo);
  if (!lido) return std::nullopt;
  return contadores.WorkingSetSize;
}

}  // namespace platform
