#include "platform/Platform.Processes.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace platform {
namespace {

// The kernel keeps only this many characters of the name a process was started under.
constexpr std::size_t kCommLength = 15;

struct ProcStat {
  std::string comm;
  char state = '?';
};

std::optional<ProcStat> ReadStat(const std::string& pidText) {
  std::ifstream in("/proc/" + pidText + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // "pid (comm) S ...": comm may hold spaces and parentheses, so take the last ')'.
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= line.size())
    return std::nullopt;
  return ProcStat{line.substr(open + 1, close - open - 1), line[close + 2]};
}

std::string ExecutableFileName(const std::string& pidText) {
  char buffer[4096];
  const auto length = readlink(("/proc/" + pidText + "/exe").c_str(), buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  std::string target(buffer, static_cast<std::size_t>(length));
  constexpr std::string_view deleted = " (deleted)";
  if (target.ends_with(deleted)) target.resize(target.size() - deleted.size());
  return target.substr(target.rfind('/') + 1);
}

bool IsPidName(const char* name) {
  if (*name == '\0') return false;
  for (const char* c = name; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  return true;
}

// Lists the live processes; `wanted` (already upper-cased, may be empty) decides when the
// truncated comm must be completed from /proc/PID/exe.
template <class Visit>
bool ForEachProcess(const std::string& wantedUpper, Visit visit) {
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return false;
  while (const dirent* entry = readdir(proc.get())) {
    if (!IsPidName(entry->d_name)) continue;
    const std::string pidText = entry->d_name;
    auto stat = ReadStat(pidText);
    if (!stat || stat->state == 'Z' || stat->state == 'X') continue;  // ended or vanished
    std::string name = std::move(stat->comm);
    const bool truncated = name.size() == kCommLength;
    if (truncated && (wantedUpper.empty() || (wantedUpper.size() >= kCommLength &&
                                              AsciiUpper(name) == wantedUpper.substr(0, kCommLength)))) {
      if (auto full = ExecutableFileName(pidText); full.size() > kCommLength && full.starts_with(name))
        name = std::move(full);
    }
    visit(ProcessEntry{std::atoll(pidText.c_str()), std::move(name)});
  }
  return true;
}

}  // namespace

std::optional<std::vector<ProcessEntry>> TakeProcessSnapshot() {
  std::vector<ProcessEntry> entries;
  if (!ForEachProcess({}, [&](ProcessEntry e) { entries.push_back(std::move(e)); })) return std::nullopt;
  return entries;
}

int CountProcessesNamed(std::string_view name) {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return 0;
  const std::string wanted = AsciiUpper(name);
  int count = 0;
  ForEachProcess(wanted, [&](const ProcessEntry& e) {
    if (AsciiUpper(e.name) == wanted) ++count;
  });
  return count;
}

}  // namespace platform
