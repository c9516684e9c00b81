/*
 * Gathers facts about a Linux machine from /proc, /sys, /etc/os-release and C library calls,
 * reading afresh on each call with no shared state. The overloads with a path parameter hold the
 * parsing, and those without one pass the system's usual location. Failures come out in two ways:
 * the parsers of cpuinfo, os-release and stat throw when their file cannot be opened, while a
 * failed system call gives an empty string, false or nullopt.
 */
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <vector>

#include "platform/Platform.Machine.Posix.h"

namespace platform {
namespace {

std::ifstream OpenOrThrow(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("não foi possível ler " + file.string() + ": " + std::strerror(errno));
  return in;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A value of /etc/os-release: maybe quoted, with backslash escapes inside the quotes.
std::string OsReleaseValue(const std::string& raw) {
  const std::string value = Trimmed(raw);
  if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
    return value;
  std::string text;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    // A backslash right before the closing quote has nothing to escape and is kept; elsewhere the
    // character after it is taken as it is, so "a\"b" gives a"b.
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    text += value[i];
  }
  return text;
}

// A meminfo line's value in kilobytes, as bytes.
std::optional<std::uint64_t> MeminfoBytes(const std::string& key) {
  std::ifstream in("/proc/meminfo");
  std::string line;
  // The colon in the match keeps a key from matching a longer name. stoull skips the padding and
  // stops at the unit, so "16 kB" gives 16384; it throws when no number follows, which
  // ReadMemoryStatus catches.
  while (std::getline(in, line))
    if (line.starts_with(key + ":")) return std::stoull(line.substr(key.size() + 1)) * 1024;
  return std::nullopt;
}

}  // namespace

std::optional<MemoryStatus> ReadMemoryStatus() {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return std::nullopt;
  MemoryStatus status;
  // sysinfo counts in blocks of mem_unit bytes; widening first keeps the product from overflowing
  // where long has 32 bits.
  status.totalBytes = static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
  try {
    // MemAvailable includes cache the kernel can reclaim. freeram does not, so it is a lower
    // estimate, used when the line is missing or unreadable.
    status.availableBytes =
        MeminfoBytes("MemAvailable").value_or(static_cast<std::uint64_t>(info.freeram) * info.mem_unit);
  } catch (const std::exception&) {
    status.availableBytes = static_cast<std::uint64_t>(info.freeram) * info.mem_unit;
  }
  return status;
}

std::string CpuModelName(const std::filesystem::path& cpuinfo) {
  std::ifstream in = OpenOrThrow(cpuinfo);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    // The first processor listed answers for all; a file without this field gives an empty name.
    if (colon != std::string::npos && Trimmed(line.substr(0, colon)) == "model name")
      return Trimmed(line.substr(colon + 1));
  }
  return {};
}

std::string OperatingSystemName(const std::filesystem::path& osRelease) {
  std::ifstream in = OpenOrThrow(osRelease);
  std::string line, pretty, name;
  while (std::getline(in, line)) {
    // The match is at the start of the line, so PRETTY_NAME is not also taken for NAME. A repeated
    // key keeps its last value.
    if (line.starts_with("PRETTY_NAME=")) pretty = OsReleaseValue(line.substr(12));
    if (line.starts_with("NAME=")) name = OsReleaseValue(line.substr(5));
  }
  return pretty.empty() ? name : pretty;
}

CpuTimes ReadCpuTimes(const std::filesystem::path& stat) {
  std::ifstream in = OpenOrThrow(stat);
  std::string line;
  while (std::getline(in, line)) {
    // The blank after "cpu" skips the lines of single processors, such as "cpu0".
    if (!line.starts_with("cpu ")) continue;
    std::istringstream fields(line.substr(4));
    std::vector<std::uint64_t> values;
    std::uint64_t value;
    while (fields >> value) values.push_back(value);
    if (values.size() < 4) break;
    // user nice system idle iowait irq softirq steal (guest times are inside user and nice)
    CpuTimes times;
    // For "10 0 5 80 5 0 0 0" the total is 100, idle with iowait 85 and busy 15. The counters run
    // from boot, so a current load needs the difference of two readings.
    for (std::size_t i = 0; i < values.size() && i < 8; ++i) times.total += values[i];
    const std::uint64_t idle = values[3] + (values.size() > 4 ? values[4] : 0);
    times.busy = times.total - idle;
    return times;
  }
  throw std::runtime_error(stat.string() + " não tem a linha de totais dos processadores");
}

std::string HostAddress() {
  char name[256] = {};
  // One byte less than the zeroed buffer, so a cut name still ends in a zero.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return {};
  char text[INET_ADDRSTRLEN] = {};
  // The first IPv4 address the resolver gives for this host's own name, which may be a loopback
  // one; it is turned into text before the list that holds it is freed.
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
  freeaddrinfo(found);
  return ok ? text : std::string();
}

bool NetworkConfigured() {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return false;
  bool configured = false;
  for (const ifaddrs* i = interfaces; i && !configured; i = i->ifa_next) {
    // An interface may have no address at all, so the pointer is tested before its family is read.
    if (!i->ifa_addr || (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6)) continue;
    const unsigned flags = i->ifa_flags;
    configured = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(interfaces);
  return configured;
}

std::string EffectiveUserName() {
  passwd entry;
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  // The name lies in buffer, so it is copied into the result before the buffer goes.
  return found->pw_name;
}

std::string SystemLibraryFolder() {
  Dl_info info{};
  // Asks the loader which file holds getpid; links are then resolved, so the folder is that of the
  // real library.
  if (dladdr(reinterpret_cast<void*>(&::getpid), &info) == 0 || !info.dli_fname) return {};
  const std::filesystem::path library = std::filesystem::weakly_canonical(info.dli_fname);
  return library.parent_path().string() + "/";
}

std::string FirstDiskSerial(const std::filesystem::path& blockDevices) {
  std::error_code error;
  std::vector<std::filesystem::path> disks;
  // Entries without "device", such as loop devices, have no hardware behind them and are left out.
  // With the error code, a missing folder gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(blockDevices, error))
    if (std::filesystem::exists(entry.path() / "device", error)) disks.push_back(entry.path());
  // Directory order is unspecified; sorting makes the same disk come first on each call.
  std::sort(disks.begin(), disks.end());
  for (const auto& disk : disks) {
    for (const char* field : {"device/serial", "serial"}) {
      std::ifstream in(disk / field);
      std::string serial;
      if (std::getline(in, serial) && !Trimmed(serial).empty()) return Trimmed(serial);
    }
  }
  return {};
}

std::string VolumeSerial(const std::filesystem::path& path) {
  struct statvfs info;
  if (statvfs(path.c_str(), &info) != 0 || info.f_fsid == 0) return {};
  char text[9];
  // The mask keeps the low 32 bits, so the text is exactly eight digits and fits with its final
  // zero: 0x2A gives "0000002A".
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(info.f_fsid & 0xFFFFFFFFu));
  return text;
}

std::string CpuModelName() { return CpuModelName("/proc/cpuinfo"); }

std::string OperatingSystemName() { return OperatingSystemName("/etc/os-release"); }

CpuTimes ReadCpuTimes() { return ReadCpuTimes("/proc/stat"); }

std::string FirstDiskSerial() { return FirstDiskSerial("/sys/block"); }

std::string VolumeSerial() { return VolumeSerial("/"); }

}  // namespace platform
