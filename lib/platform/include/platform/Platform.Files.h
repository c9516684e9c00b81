#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Every file opened here is closed on exec (not inheritable on Windows), so a program we start
// never inherits it.

// The whole content of a file; empty optional when it cannot be opened or read.
std::optional<std::string> ReadFileContent(const std::filesystem::path& file);

// Appends `data` to the file, creating it when missing; false when it cannot be opened or written.
bool AppendToFile(const std::filesystem::path& file, std::string_view data);

// Replaces the file's content all at once: written to a temporary file of a unique name beside it,
// given the permissions of `permissionsOf` when that file exists, then renamed over it, so a reader
// sees the old or the new file, never half of one. Throws std::runtime_error naming the file.
void ReplaceFileContent(const std::filesystem::path& file, std::string_view content,
                        const std::filesystem::path& permissionsOf);

// An exclusive advisory lock on a file, held until destruction. Other processes and other threads
// of this one that take it wait; it survives the file being replaced by ReplaceFileContent, since
// the lock is taken again on the new file when the old one was renamed over meanwhile.
class ExclusiveFileLock {
 public:
  // Empty optional when the file is missing and `create` is false; creates an empty file when
  // `create` is true. Throws std::runtime_error naming the file when it cannot be opened or locked.
  static std::optional<ExclusiveFileLock> Take(const std::filesystem::path& file, bool create);

  ExclusiveFileLock(ExclusiveFileLock&& other) noexcept;
  ExclusiveFileLock& operator=(ExclusiveFileLock&&) = delete;
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ~ExclusiveFileLock();

 private:
  explicit ExclusiveFileLock(std::intptr_t descriptor) : vDescritor(descriptor) {}
  std::intptr_t vDescritor;  // a descriptor, or a handle on Windows
};

}  // namespace platform
