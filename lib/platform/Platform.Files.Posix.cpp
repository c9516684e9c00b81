/*
 * Reads, appends to, replaces, creates and locks files through raw descriptors. Replacing fills a
 * temporary file and renames it over the target, so a reader finds the old content or the new, not
 * a mixture. UpdateFileContent writes in place only when the folder does not allow that. A writer
 * that replaces a file gives its name to a different file, which is why ExclusiveFileLock checks
 * the name again after locking.
 */
#include "platform/Platform.Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::runtime_error FalhaDeGravacao(const std::filesystem::path& file, int error) {
  return std::runtime_error("Não foi possível gravar o arquivo " + file.string() + ": " + std::strerror(error));
}

// write may take only part of the data: if 4,096 of 10,000 bytes are accepted, the next round
// sends the other 5,904. On failure errno is left for the caller.
bool WriteAll(int descriptor, std::string_view data) {
  while (!data.empty()) {
    const auto written = write(descriptor, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

int OpenRetryingInterrupts(const char* path, int flags, mode_t mode = 0) {
  int descriptor;
  do {
    // O_CLOEXEC keeps the descriptor from programs started while it is open, which could otherwise
    // hold a lock after we close ours.
    descriptor = open(path, flags | O_CLOEXEC, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// O_NOFOLLOW fails with ELOOP on a link as the last component.
bool IsLink(const std::filesystem::path& file) {
  struct stat status {};
  return lstat(file.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

mode_t ModeOf(std::filesystem::perms permissions) { return static_cast<mode_t>(permissions) & 07777; }

// Writes to a fresh temporary file beside `file`, gives it `mode` (unless empty) and renames it
// over `file`.
void ReplaceWithMode(const std::filesystem::path& file, std::string_view content, std::optional<mode_t> mode) {
  // rename would replace the link itself and leave its target unchanged, so a link is refused.
  if (IsLink(file)) throw LinkRefused(file);
  // The temporary file lies in the same folder because rename cannot cross file systems. mkostemp
  // fills in the six X's.
  std::string temporary = file.string() + ".XXXXXX";
  // mkostemp creates the file 0600 and exclusively: it never opens what someone placed there.
  const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) throw FalhaDeGravacao(file, errno);
  bool ok = WriteAll(descriptor, content);
  // Saved at once, since the later calls may overwrite errno.
  int error = errno;
  // fchmod sets the mode exactly, whereas a mode given to open is reduced by the umask. With no
  // mode the file stays 0600.
  if (ok && mode) ok = fchmod(descriptor, *mode) == 0;
  if (!ok) error = errno;
  // close can report a write error that was delayed, so it is checked before the rename. An
  // earlier error is the one reported.
  if (close(descriptor) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temporary.c_str(), file.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    throw FalhaDeGravacao(file, error);
  }
}

}  // namespace

// An empty file gives an empty string; nullopt means it could not be opened or read to the end.
// Content read before an error is dropped.
std::optional<std::string> ReadFileContent(const std::filesystem::path& file) {
  const int descriptor = OpenRetryingInterrupts(file.c_str(), O_RDONLY);
  if (descriptor < 0) return std::nullopt;
  std::string content;
  char buffer[16384];
  for (;;) {
    const auto got = read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(descriptor);
      return std::nullopt;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(descriptor);
  return content;
}

void CopyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

AppendOutcome AppendToFile(const std::filesystem::path& file, std::string_view data) {
  const int descriptor = OpenRetryingInterrupts(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0666);
  // ELOOP can also come from links in the folders of the path, so the last component is checked
  // before a link is blamed.
  if (descriptor < 0) return errno == ELOOP && IsLink(file) ? AppendOutcome::LinkRefused : AppendOutcome::Failed;
  struct stat opened {};
  // These checks use the open descriptor, not the name, so the file examined is the one written
  // to. More than one hard link means the data would also appear under another name.
  const AppendOutcome refusal = fstat(descriptor, &opened) != 0 ? AppendOutcome::Failed
                                : opened.st_uid != geteuid()    ? AppendOutcome::ForeignOwner
                                : opened.st_nlink > 1           ? AppendOutcome::LinkRefused
                                                                : AppendOutcome::Appended;
  if (refusal != AppendOutcome::Appended) {
    close(descriptor);
    return refusal;
  }
  const bool written = WriteAll(descriptor, data);
  // close stands first so that it runs even when the write failed.
  return close(descriptor) == 0 && written ? AppendOutcome::Appended : AppendOutcome::Failed;
}

void ReplaceFileContent(const std::filesystem::path& file, std::string_view content,
                        const std::filesystem::path& permissionsOf) {
  struct stat original {};
  std::optional<mode_t> mode;
  // If that file cannot be examined the mode stays empty, and the new file keeps the 0600 of the
  // temporary one.
  if (stat(permissionsOf.c_str(), &original) == 0) mode = original.st_mode & 07777;
  ReplaceWithMode(file, content, mode);
}

void ReplaceFileContent(const std::filesystem::path& file, std::string_view content,
                        std::filesystem::perms permissions) {
  ReplaceWithMode(file, content, ModeOf(permissions));
}

void UpdateFileContent(const std::filesystem::path& file, std::string_view content) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  // Creating and renaming need rights on the folder, not on the file. Without them the existing
  // file is rewritten in place, which keeps its owner and mode.
  if (access(folder.c_str(), W_OK | X_OK) == 0) return ReplaceFileContent(file, content, file);
  const int descriptor = OpenRetryingInterrupts(file.c_str(), O_WRONLY | O_NOFOLLOW);
  if (descriptor < 0) {
    if (errno == ELOOP && IsLink(file)) throw LinkRefused(file);
    throw FalhaDeGravacao(file, errno);
  }
  struct stat opened {};
  // The order matters: the type is checked before anything is emptied, so only a regular file is
  // truncated.
  bool ok = fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && ftruncate(descriptor, 0) == 0 &&
            WriteAll(descriptor, content);
  const int error = ok ? 0 : errno;
  ok = close(descriptor) == 0 && ok;
  // When only close failed, error is still 0 and EIO is reported.
  if (!ok) throw FalhaDeGravacao(file, error != 0 ? error : EIO);
}

CreateOutcome CreateNewFile(const std::filesystem::path& file, std::string_view content,
                            std::filesystem::perms permissions) {
  // O_EXCL fails on anything with the name, a link included, and never follows one.
  const int descriptor = OpenRetryingInterrupts(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, ModeOf(permissions));
  if (descriptor < 0) return errno == EEXIST ? CreateOutcome::AlreadyThere : CreateOutcome::Failed;
  const bool written = WriteAll(descriptor, content);
  if (close(descriptor) == 0 && written) return CreateOutcome::Created;
  // O_EXCL made sure that this call created the file, so removing the unfinished one takes away
  // nobody else's.
  unlink(file.c_str());
  return CreateOutcome::Failed;
}

// Blocks until the lock is held. nullopt means only that the file is missing and create is false;
// other failures throw.
std::optional<ExclusiveFileLock> ExclusiveFileLock::Take(const std::filesystem::path& file, bool create) {
  for (;;) {
    const int descriptor = OpenRetryingInterrupts(file.c_str(), O_RDONLY | O_NOFOLLOW | (create ? O_CREAT : 0), 0666);
    if (descriptor < 0) {
      if (errno == ENOENT && !create) return std::nullopt;
      if (errno == ELOOP && IsLink(file)) throw LinkRefused(file);
      throw FalhaDeGravacao(file, errno);
    }
    int locked;
    do {
      locked = flock(descriptor, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int error = errno;
      close(descriptor);
      throw FalhaDeGravacao(file, error);
    }
    // The holder before us may have renamed a new file over the one we locked: lock that one.
    struct stat held {
    }, current{};
    // Example: we wait on inode 10 while its holder renames inode 11 over the name. We then get
    // the lock on 10, see 11 under the name, close and start again. A file deleted meanwhile also
    // leads to another round, which creates it or returns nullopt.
    if (fstat(descriptor, &held) == 0 && stat(file.c_str(), &current) == 0 && held.st_dev == current.st_dev &&
        held.st_ino == current.st_ino)
      return ExclusiveFileLock(descriptor);
    close(descriptor);
  }
}

ExclusiveFileLock::ExclusiveFileLock(ExclusiveFileLock&& other) noexcept : vDescritor(other.vDescritor) {
  // The moved-from object must not close the descriptor, as that would release the lock the new
  // one holds.
  other.vDescritor = -1;
}

ExclusiveFileLock::~ExclusiveFileLock() {
  if (vDescritor >= 0) close(static_cast<int>(vDescritor));  // closing the last descriptor releases the lock
}

}  // namespace platform
