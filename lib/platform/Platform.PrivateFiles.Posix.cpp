/*
 * Creates folders and files with access for their owner alone, and opens existing files for
 * reading only when they are regular files. Streams are built from descriptors opened with
 * O_CLOEXEC, so a program started by exec does not inherit them. Failure shows as a null stream,
 * an empty path or false; UnsafeFolderReason instead returns the objection, or an empty text when
 * it has none.
 */
#include "platform/Platform.PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Takes over the descriptor: closing the stream closes it, and it is closed here when no stream
// can be made. A negative one, from a failed open, passes through as null.
std::FILE* AsStream(int descriptor, const char* mode) {
  if (descriptor < 0) return nullptr;
  std::FILE* stream = fdopen(descriptor, mode);
  if (!stream) close(descriptor);
  return stream;
}

}  // namespace

std::string UnsafeFolderReason(const std::filesystem::path& folder) {
  struct stat info {};
  // lstat does not follow a link in the last place, which is what lets the next test see one.
  if (lstat(folder.c_str(), &info) != 0) return "a pasta " + folder.string() + " não existe";
  if (S_ISLNK(info.st_mode)) return "a pasta " + folder.string() + " é um link";
  if (!S_ISDIR(info.st_mode)) return folder.string() + " não é uma pasta";
  if (info.st_uid != geteuid() && info.st_uid != 0) return "a pasta " + folder.string() + " pertence a outro usuário";
  // Write permission for group or others is refused: mode 0775 gives a reason, 0755 does not.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return "a pasta " + folder.string() + " pode ser alterada por outros usuários";
  return "";
}

bool CreatePrivateFolder(const std::filesystem::path& folder) {
  if (mkdir(folder.c_str(), 0700) == 0) return true;
  struct stat info {};
  // errno is tested first because lstat may overwrite it. A folder already there counts as
  // success, a link to one does not.
  return errno == EEXIST && lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::filesystem::path CreateUniqueFolder(const std::filesystem::path& folder, const std::string& prefix) {
  std::string name = (folder / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the six X in name itself, so name then holds the path really created.
  if (!mkdtemp(name.data())) return {};
  return name;
}

std::FILE* CreateUniqueFile(const std::filesystem::path& folder, const std::string& prefix,
                            std::filesystem::path& created) {
  std::string name = (folder / (prefix + "XXXXXX")).string();
  // mkostemp makes the file with O_EXCL and mode 0600: never an existing file or link.
  std::FILE* stream = AsStream(mkostemp(name.data(), O_CLOEXEC), "wb");
  // On failure the caller's path keeps its former value.
  if (stream) created = name;
  return stream;
}

std::FILE* OpenNewFile(const std::filesystem::path& file) {
  int descriptor;
  do {
    // O_EXCL makes the call fail if anything already has this name. The loop repeats an open that
    // a signal interrupted.
    descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (descriptor < 0 && errno == EINTR);
  return AsStream(descriptor, "wb");
}

std::FILE* OpenRegularFile(const std::filesystem::path& file) {
  int descriptor;
  do {
    descriptor = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  struct stat info {};
  // A folder can also be opened for reading, so the type is checked. fstat asks about the file
  // already open, so a change of name in between cannot alter the answer.
  if (descriptor >= 0 && (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))) {
    close(descriptor);
    return nullptr;
  }
  return AsStream(descriptor, "rb");
}

}  // namespace platform
