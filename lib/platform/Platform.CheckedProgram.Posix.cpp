/*
 * Opens a program's folder, then the program inside it, and keeps both descriptors so that the
 * check and the start concern the same files even if names are swapped meanwhile. The constructor
 * only records a failed open in openError_, which StartDetached reports. ChangeableByOthers climbs
 * from the opened folder to the root and then examines the program. It does not stop a start by
 * itself, so the caller must ask it first and act on the answer.
 */
#include "platform/Platform.CheckedProgram.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform.Owners.Stat.h"
#include "Platform.Shell.Detached.h"

extern char** environ;

namespace platform {
namespace {

int OpenRetryingInterrupts(int folder, const char* name, int flags) {
  int descriptor;
  do {
    descriptor = openat(folder, name, flags | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Root must own the entry, and neither group nor others may write to it. A sticky folder passes
// only above the program's own folder, since there others cannot rename or remove root's entries:
// mode 01777 is accepted for a parent, not for the folder itself.
bool OnlyAdministratorMayChange(const struct stat& status, bool sharedFolderAbove) {
  if (status.st_uid != 0) return false;
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  return sharedFolderAbove && (status.st_mode & S_ISVTX) != 0;
}

}  // namespace

CheckedProgram::CheckedProgram(const std::filesystem::path& folder, const std::string& name)
    : folder_(FolderPath(folder)), program_(folder_ / name) {
  folderHandle_ = OpenRetryingInterrupts(AT_FDCWD, folder_.c_str(), O_PATH | O_DIRECTORY);
  if (folderHandle_ < 0) {
    openError_ = errno;
    return;
  }
  // O_PATH opens what exec needs without the right to read it; O_NOFOLLOW opens a link itself,
  // which the start then refuses.
  programHandle_ = OpenRetryingInterrupts(static_cast<int>(folderHandle_), name.c_str(), O_PATH | O_NOFOLLOW);
  if (programHandle_ < 0) openError_ = errno;
}

CheckedProgram::~CheckedProgram() {
  if (programHandle_ >= 0) close(static_cast<int>(programHandle_));
  if (folderHandle_ >= 0) close(static_cast<int>(folderHandle_));
}

std::optional<ChangeableBy> CheckedProgram::ChangeableByOthers() const {
  if (folderHandle_ < 0) return std::nullopt;  // nothing to start: the start reports it
  // Up from the folder that was opened, through "..", never by the path again.
  std::filesystem::path path = folder_;
  int current = OpenRetryingInterrupts(static_cast<int>(folderHandle_), ".", O_PATH | O_DIRECTORY);
  // For /opt/app the steps are /opt/app, /opt and /; path follows along only to name the folder in
  // the answer.
  for (bool above = false; current >= 0; above = true) {
    struct stat status {};
    struct stat parentStatus {};
    const int parent = fstat(current, &status) == 0 ? OpenRetryingInterrupts(current, "..", O_PATH | O_DIRECTORY) : -1;
    const bool examined = parent >= 0 && fstat(parent, &parentStatus) == 0;
    close(current);
    if (!examined || !OnlyAdministratorMayChange(status, above)) {
      if (parent >= 0) close(parent);
      ChangeableBy changeable{path, true, ControlOfStatus(status)};
      // A failed fstat leaves status zeroed, and its st_uid of 0 would read as root.
      if (!examined) changeable.control.ownerIsAdministrator = false;  // what cannot be examined is not trusted
      return changeable;
    }
    // The root's ".." is the root itself, so an equal device and inode end the climb.
    if (parentStatus.st_dev == status.st_dev && parentStatus.st_ino == status.st_ino) {
      close(parent);
      break;  // the root
    }
    current = parent;
    path = path.parent_path();
  }
  struct stat status {};
  if (programHandle_ < 0 || fstat(static_cast<int>(programHandle_), &status) != 0) return std::nullopt;
  if (OnlyAdministratorMayChange(status, false)) return std::nullopt;
  return ChangeableBy{program_, false, ControlOfStatus(status)};
}

StartResult CheckedProgram::StartDetached(const std::vector<std::string>& arguments) const {
  const std::string program = program_.string();
  if (programHandle_ < 0) return FailedStart(program, openError_);
  struct stat status {};
  if (fstat(static_cast<int>(programHandle_), &status) != 0) return FailedStart(program, errno);
  if (S_ISLNK(status.st_mode)) return FailedStart(program, ELOOP);
  if (!S_ISREG(status.st_mode)) return FailedStart(program, EACCES);
  // Built beforehand so that the callback makes only the exec call.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int descriptor = static_cast<int>(programHandle_);
  // AT_EMPTY_PATH runs the file behind the descriptor, the same one ChangeableByOthers examined;
  // execveat returns only on failure.
  return StartDetachedWith(program, [&] { execveat(descriptor, "", argv.data(), environ, AT_EMPTY_PATH); });
}

}  // namespace platform
