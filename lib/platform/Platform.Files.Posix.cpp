#include "platform/Platform.Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::runtime_error FalhaDeGravacao(const std::filesystem::path& file, int error) {
  return std::runtime_error("Não foi possível gravar o arquivo " + file.string() + ": " + std::strerror(error));
}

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
    descriptor = open(path, flags | O_CLOEXEC, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

}  // namespace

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

bool AppendToFile(const std::filesystem::path& file, std::string_view data) {
  const int descriptor = OpenRetryingInterrupts(file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
  if (descriptor < 0) return false;
  const bool written = WriteAll(descriptor, data);
  return close(descriptor) == 0 && written;
}

void ReplaceFileContent(const std::filesystem::path& file, std::string_view content,
                        const std::filesystem::path& permissionsOf) {
  std::string temporary = file.string() + ".XXXXXX";
  const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) throw FalhaDeGravacao(file, errno);
  // A new file is made 0600 by mkostemp; it takes the permissions of the file it replaces.
  struct stat original {};
  bool ok = WriteAll(descriptor, content);
  int error = errno;
  if (ok && stat(permissionsOf.c_str(), &original) == 0) ok = fchmod(descriptor, original.st_mode & 07777) == 0;
  if (!ok) error = errno;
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

std::optional<ExclusiveFileLock> ExclusiveFileLock::Take(const std::filesystem::path& file, bool create) {
  for (;;) {
    const int descriptor = OpenRetryingInterrupts(file.c_str(), O_RDONLY | (create ? O_CREAT : 0), 0666);
    if (descriptor < 0) {
      if (errno == ENOENT && !create) return std::nullopt;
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
    if (fstat(descriptor, &held) == 0 && stat(file.c_str(), &current) == 0 && held.st_dev == current.st_dev &&
        held.st_ino == current.st_ino)
      return ExclusiveFileLock(descriptor);
    close(descriptor);
  }
}

ExclusiveFileLock::ExclusiveFileLock(ExclusiveFileLock&& other) noexcept : vDescritor(other.vDescritor) {
  other.vDescritor = -1;
}

ExclusiveFileLock::~ExclusiveFileLock() {
  if (vDescritor >= 0) close(static_cast<int>(vDescritor));  // closing the last descriptor releases the lock
}

}  // namespace platform
