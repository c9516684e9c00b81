#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Every file opened here is closed on exec (not inheritable on Windows), so a program we start
// never inherits it. A file is never created or written through a symbolic link in its place:
// whoever may plant one must not be able to make us write to another file. Such a link is
// refused, whatever it points to.

// A file refused because a symbolic link stands where it should be.
class LinkRefused : public std::runtime_error {
 public:
  explicit LinkRefused(const std::filesystem::path& file);
};

// The one line that says why the file was refused.
std::string LinkRefusedMessage(const std::filesystem::path& file);

// The one line that says why a file of another account was not written.
std::string ForeignOwnerMessage(const std::filesystem::path& file);

// The whole content of a file; empty optional when it cannot be opened or read.
std::optional<std::string> ReadFileContent(const std::filesystem::path& file);

// A C stream on the file under its full name (wide on Windows), opened as std::fopen opens it with
// `mode` ("rb", "wb", "ab", "wbx"...: "x" fails when the file exists); null when it cannot be opened.
std::FILE* OpenFileStream(const std::filesystem::path& file, const char* mode);

enum class AppendOutcome { Appended, LinkRefused, ForeignOwner, Failed };

// Appends `data` to the file, creating it when missing (with the permissions the process gives
// new files). Where others may create files beside ours (a log folder shared by a group), a file
// of another account, or one with another name (a hard link), could be ours to append to only by
// someone's design: those are refused (on POSIX; on Windows the folder's access list decides).
AppendOutcome AppendToFile(const std::filesystem::path& file, std::string_view data);

// Replaces the file's content all at once: written to a temporary file of a unique name beside it,
// created readable by its owner only, then renamed over it, so a reader sees the old or the new
// file, never half of one. Throws LinkRefused for a link, std::runtime_error naming the file for
// any other failure.
// This one gives the new file the permissions of `permissionsOf` when that file exists.
void ReplaceFileContent(const std::filesystem::path& file, std::string_view content,
                        const std::filesystem::path& permissionsOf);
// This one gives it exactly `permissions`, whatever the process's default for new files.
void ReplaceFileContent(const std::filesystem::path& file, std::string_view content,
                        std::filesystem::perms permissions);

// Replaces the content as ReplaceFileContent does (with the file's own permissions) where a new
// file can be made beside it. Where only the file itself may be written (settings shared with a
// group, in a folder only its owner writes) it is rewritten in place, keeping its owner and
// permissions; a reader that takes no lock may then see it half written. Throws as
// ReplaceFileContent does.
void UpdateFileContent(const std::filesystem::path& file, std::string_view content);

// Copies `from` over `to`, replacing a file there. Throws std::runtime_error naming both when it
// cannot (std::filesystem::copy_file of mingw's library refuses to replace any file on Windows).
void CopyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

enum class CreateOutcome { Created, AlreadyThere, Failed };

// Creates the file with `content` only when nothing (not even a link) has its name, so a file
// someone keeps there is never overwritten. A content that cannot be written whole leaves no file.
CreateOutcome CreateNewFile(const std::filesystem::path& file, std::string_view content,
                            std::filesystem::perms permissions);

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
