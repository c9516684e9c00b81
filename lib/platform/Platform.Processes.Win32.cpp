#include "platform/Platform.Processes.h"

#include "Platform.Win32.h"

#include <tlhelp32.h>

namespace platform {
namespace {

// A snapshot may still list a process that has just ended while others hold its handle; its exit
// code tells. A process we may not open (another user's) is listed by the system as running.
bool StillRunning(DWORD pid) {
  const win32::UniqueHandle processo(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!processo) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD codigo = 0;
  return !GetExitCodeProcess(processo.Get(), &codigo) || codigo == STILL_ACTIVE;
}

// Calls `visit(entry)` for every process of a new snapshot; false when none could be taken.
template <class Visit>
bool ForEachProcess(Visit visit) {
  const win32::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  PROCESSENTRY32W entrada{};
  entrada.dwSize = sizeof entrada;
  for (BOOL ok = Process32FirstW(snapshot.Get(), &entrada); ok; ok = Process32NextW(snapshot.Get(), &entrada))
    visit(entrada);
  return true;
}

// Only the names are compared for every process; the exit code and the owner are asked of the few
// that match.
int CountMatching(std::string_view name, const TrustedUsers* owners) {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return 0;
  int count = 0;
  ForEachProcess([&](const PROCESSENTRY32W& entrada) {
    if (!AsciiEqualsIgnoreCase(win32::Utf8(entrada.szExeFile), name) || !StillRunning(entrada.th32ProcessID)) return;
    if (owners != nullptr) {
      const auto owner = win32::ProcessOwner(entrada.th32ProcessID);
      if (!owner || !owners->Includes(*owner)) return;
    }
    ++count;
  });
  return count;
}

}  // namespace

std::optional<std::vector<ProcessEntry>> TakeProcessSnapshot() {
  std::vector<ProcessEntry> entries;
  const bool taken = ForEachProcess([&](const PROCESSENTRY32W& entrada) {
    if (entrada.th32ProcessID != 0 && StillRunning(entrada.th32ProcessID))
      entries.push_back(ProcessEntry{entrada.th32ProcessID, win32::Utf8(entrada.szExeFile),
                                     win32::ProcessOwner(entrada.th32ProcessID)});
  });
  if (!taken) return std::nullopt;
  return entries;
}

int CountProcessesNamed(std::string_view name) { return CountMatching(name, nullptr); }

int CountProcessesNamed(std::string_view name, const TrustedUsers& owners) { return CountMatching(name, &owners); }

}  // namespace platform
