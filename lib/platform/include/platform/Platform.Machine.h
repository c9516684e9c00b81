#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// This machine's network name; empty when the system does not tell it.
std::string HostName();

// Physical memory of the machine, in bytes; empty when it cannot be read.
struct MemoryStatus {
  std::uint64_t totalBytes = 0;
  std::uint64_t availableBytes = 0;  // what programs can still have without swapping
};
std::optional<MemoryStatus> ReadMemoryStatus();

// The processor's model name from the first processor listed in `cpuinfo`; empty when it names
// none. Throws std::runtime_error when the file cannot be read.
std::string CpuModelName(const std::filesystem::path& cpuinfo = "/proc/cpuinfo");

// The operating system's name and version for people (PRETTY_NAME, else NAME), from
// `osRelease`; empty when it holds neither. Throws std::runtime_error when it cannot be read.
std::string OperatingSystemName(const std::filesystem::path& osRelease = "/etc/os-release");

// Time the processors spent, all of them together, since boot.
struct CpuTimes {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
};
// Throws std::runtime_error when `stat` cannot be read or has no total line.
CpuTimes ReadCpuTimes(const std::filesystem::path& stat = "/proc/stat");
// Percentage of time busy between two samples, 0 to 100.
int CpuUsagePercent(const CpuTimes& earlier, const CpuTimes& later);

// The first IPv4 address the machine's own name resolves to, in dotted form; empty on failure.
std::string HostAddress();

// True when some interface other than loopback is up, running and has an address.
bool NetworkConfigured();

// The user this process runs as, from the user database; empty when it has no entry.
std::string EffectiveUserName();

// The folder of the system libraries this process's architecture loads, with a trailing "/".
std::string SystemLibraryFolder();

// Serial number of the first physical disk, as the kernel reports it; empty when none does.
std::string FirstDiskSerial(const std::filesystem::path& blockDevices = "/sys/block");

// An 8-hex-digit number of the file system holding `path`; empty when it has none.
std::string VolumeSerial(const std::filesystem::path& path = "/");

}  // namespace platform
