#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

#include "platform/Platform.Memory.h"
#include "platform/Platform.Paths.h"

// What a running process holds: its threads and its resident memory.
struct UsoDoProcesso {
  int Threads = 0;
  long MemoriaKb = 0;  // resident set
};

// None once the process is gone.
inline std::optional<UsoDoProcesso> LeUsoDoProcesso(pid_t pid) {
  const std::filesystem::path pasta = platform::PathFromUtf8("/proc/" + std::to_string(pid));
  UsoDoProcesso uso;
  std::error_code erro;
  for (auto it = std::filesystem::directory_iterator(pasta / "task", erro); !erro && it != std::filesystem::end(it);
       it.increment(erro))
    ++uso.Threads;
  const std::optional<std::size_t> residente = platform::ResidentMemory(pid);
  if (erro || uso.Threads == 0 || !residente || *residente == 0) return std::nullopt;
  uso.MemoriaKb = static_cast<long>(*residente / 1024);
  return uso;
}

// The process at rest over a stretch of time: the sample with the fewest threads (the latest of
// them), so that a worker busy with a check at one moment is not mistaken for a leaked one.
class RepousoDoProcesso {
 public:
  explicit RepousoDoProcesso(pid_t pid) : vPid(pid) {}

  void Amostra() {
    const auto uso = LeUsoDoProcesso(vPid);
    if (uso && (!vRepouso || uso->Threads <= vRepouso->Threads)) vRepouso = uso;
  }

  // The rest seen since the last call (none when no sample was taken), and a fresh start.
  std::optional<UsoDoProcesso> Toma() { return std::exchange(vRepouso, std::nullopt); }

 private:
  pid_t vPid;
  std::optional<UsoDoProcesso> vRepouso;
};
