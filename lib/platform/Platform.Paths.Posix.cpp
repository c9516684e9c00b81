/*
 * Finds the running program through Linux's /proc, and reads and sets file modification times,
 * following links.
 */
#include "platform/Platform.Paths.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

std::filesystem::path ExecutablePath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

std::string ExecutableFolder() {
  auto folder = ExecutablePath().parent_path().string();
  // The result always ends in a slash, so a file name can be appended directly.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::optional<std::chrono::system_clock::time_point> FileModificationTime(const std::filesystem::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return std::nullopt;
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

bool SetFileModificationTime(const std::filesystem::path& file, std::chrono::system_clock::time_point time) {
  const auto since = time.time_since_epoch();
  // Rounds down, not towards zero, because the nanoseconds may not be negative: 1.5 s before 1970
  // becomes -2 s and 500000000 ns.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  // The first entry is the access time, which UTIME_OMIT leaves as it is.
  const timespec times[2] = {
      {0, UTIME_OMIT},
      {static_cast<time_t>(seconds.count()),
       static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())}};
  return utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

}  // namespace platform
