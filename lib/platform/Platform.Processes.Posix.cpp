#include "platform/Platform.Processes.Posix.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace platform {
namespace {

// The kernel keeps only this many characters of the name a process was started under.
constexpr std::size_t kCommLength = 15;

// Reads a small file of a process folder at once; empty when it cannot be read (the process may
// have ended meanwhile).
std::string ReadProcFile(int procFolder, const std::string& relative) {
  const int descriptor = openat(procFolder, relative.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return {};
  char buffer[4096];
  ssize_t got;
  do {
    got = read(descriptor, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  close(descriptor);
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

std::string_view FileNameOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "pid (comm) S ...": comm may hold spaces and parentheses, so the state follows the last ')'.
bool IsEndedOrVanished(int procFolder, const std::string& pidText) {
  const std::string stat = ReadProcFile(procFolder, pidText + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return true;
  const char state = stat[close + 2];
  return state == 'Z' || state == 'X';
}

// The whole file name behind a kernel name cut to 15 characters: the executable's link, which only
// its owner (or root) may read, else the first argument of the command line, which everybody may,
// else the cut name itself. A candidate counts only when it starts with the cut name.
std::string FullName(int procFolder, const std::string& pidText, std::string comm) {
  char target[4096];
  const auto length = readlinkat(procFolder, (pidText + "/exe").c_str(), target, sizeof target - 1);
  if (length > 0) {
    std::string_view path(target, static_cast<std::size_t>(length));
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted)) path.remove_suffix(deleted.size());
    if (const auto name = FileNameOf(path); name.size() > kCommLength && name.starts_with(comm))
      return std::string(name);
  }
  const std::string commandLine = ReadProcFile(procFolder, pidText + "/cmdline");
  const auto firstArgument = FileNameOf(std::string_view(commandLine.c_str()));
  if (firstArgument.size() > kCommLength && firstArgument.starts_with(comm)) return std::string(firstArgument);
  return comm;
}

// The real user of the process, from the "Uid:" line of its status; the owner of its folder is
// not used, since a process may hand that to root by making itself undumpable.
std::optional<UserId> RealUser(int procFolder, const std::string& pidText) {
  const std::string status = ReadProcFile(procFolder, pidText + "/status");
  const auto line = status.find("\nUid:");
  if (line == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const char* start = status.c_str() + line + 5;
  const unsigned long uid = std::strtoul(start, &end, 10);
  if (end == start) return std::nullopt;
  return static_cast<UserId>(uid);
}

bool IsPidName(const char* name) {
  if (*name == '\0') return false;
  for (const char* c = name; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  return true;
}

std::string ReadComm(int procFolder, const std::string& pidText) {
  std::string comm = ReadProcFile(procFolder, pidText + "/comm");
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

// Calls `visit(pidText, comm)` for every process folder; false when the folder cannot be listed.
template <class Visit>
bool ForEachProcessFolder(const std::filesystem::path& procFolder, Visit visit) {
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir(procFolder.c_str()), closedir);
  if (!proc) return false;
  const int folder = dirfd(proc.get());
  while (const dirent* entry = readdir(proc.get())) {
    if (!IsPidName(entry->d_name)) continue;
    const std::string pidText = entry->d_name;
    std::string comm = ReadComm(folder, pidText);
    if (!comm.empty()) visit(folder, pidText, std::move(comm));
  }
  return true;
}

}  // namespace

std::optional<std::vector<ProcessEntry>> TakeProcessSnapshot(const std::filesystem::path& procFolder) {
  std::vector<ProcessEntry> entries;
  const bool listed = ForEachProcessFolder(procFolder, [&](int folder, const std::string& pidText, std::string comm) {
    if (IsEndedOrVanished(folder, pidText)) return;
    if (comm.size() == kCommLength) comm = FullName(folder, pidText, std::move(comm));
    entries.push_back(ProcessEntry{std::atoll(pidText.c_str()), std::move(comm), RealUser(folder, pidText)});
  });
  if (!listed) return std::nullopt;
  return entries;
}

namespace {

// Only the short comm file is read for every process; the state, the owner and the full name of
// a cut one, only for the few whose comm can match.
int CountMatching(std::string_view name, const TrustedUsers* owners, const std::filesystem::path& procFolder) {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return 0;
  int count = 0;
  ForEachProcessFolder(procFolder, [&](int folder, const std::string& pidText, std::string comm) {
    const bool cut = comm.size() == kCommLength && name.size() >= kCommLength;
    if (!AsciiEqualsIgnoreCase(comm, cut ? name.substr(0, kCommLength) : name)) return;
    if (IsEndedOrVanished(folder, pidText)) return;
    if (owners != nullptr) {
      const auto owner = RealUser(folder, pidText);
      if (!owner || !owners->Includes(*owner)) return;
    }
    if (cut && !AsciiEqualsIgnoreCase(FullName(folder, pidText, std::move(comm)), name)) return;
    ++count;
  });
  return count;
}

}  // namespace

int CountProcessesNamed(std::string_view name, const std::filesystem::path& procFolder) {
  return CountMatching(name, nullptr, procFolder);
}

int CountProcessesNamed(std::string_view name, const TrustedUsers& owners, const std::filesystem::path& procFolder) {
  return CountMatching(name, &owners, procFolder);
}

std::optional<std::vector<ProcessEntry>> TakeProcessSnapshot() { return TakeProcessSnapshot("/proc"); }

int CountProcessesNamed(std::string_view name) { return CountProcessesNamed(name, "/proc"); }

int CountProcessesNamed(std::string_view name, const TrustedUsers& owners) {
  return CountProcessesNamed(name, owners, "/proc");
}

}  // namespace platform
