#pragma once

#include <filesystem>
#include <string>

#include "platform/Platform.Machine.h"

namespace platform {

// The machine facts as read from the kernel's and the system's files, for a reader given files of
// its own; the portable calls read /proc/cpuinfo, /etc/os-release, /proc/stat, /sys/block and "/".

// The model name of the first processor listed in `cpuinfo`. Throws std::runtime_error when the
// file cannot be read.
std::string CpuModelName(const std::filesystem::path& cpuinfo);

// PRETTY_NAME, else NAME, of `osRelease`. Throws std::runtime_error when it cannot be read.
std::string OperatingSystemName(const std::filesystem::path& osRelease);

// Throws std::runtime_error when `stat` cannot be read or has no total line.
CpuTimes ReadCpuTimes(const std::filesystem::path& stat);

std::string FirstDiskSerial(const std::filesystem::path& blockDevices);

// The number of the file system holding `path`.
std::string VolumeSerial(const std::filesystem::path& path);

}  // namespace platform
