#pragma once

#include <cstdint>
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

// The processor's model name, of the first processor the system lists; empty when it names none.
// Throws std::runtime_error when the system's description cannot be read.
std::string CpuModelName();

// The operating system's name and version for people; empty when the system names itself
// nowhere. Throws std::runtime_error when its description cannot be read.
std::string OperatingSystemName();

// Time the processors spent, all of them together, since boot.
struct CpuTimes {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
};
// Throws std::runtime_error when the system does not tell them.
CpuTimes ReadCpuTimes();
// Percentage of time busy between two samples, 0 to 100.
int CpuUsagePercent(const CpuTimes& earlier, const CpuTimes& later);

// The first IPv4 address the machine's own name resolves to, in dotted form; empty on failure.
std::string HostAddress();

// True when some interface other than loopback is up, running and has an address.
bool NetworkConfigured();

// The user this process runs as, from the user database; empty when it has no entry.
std::string EffectiveUserName();

// The folder of the system libraries this process's architecture loads, with a trailing separator.
std::string SystemLibraryFolder();

// Serial number of the first physical disk, as the system reports it; empty when none does.
std::string FirstDiskSerial();

// An 8-hex-digit number of the system's volume ("C:\" on Windows, "/" elsewhere); empty when
// it has none.
std::string VolumeSerial();

}  // namespace platform
