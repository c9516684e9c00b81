/*
 * Answers on POSIX who owns a file, who else may change it and which number an account has, from
 * the file's mode bits and the account database. FileOwner and FileAccessOfOthers examine a link
 * itself, while ControlOf follows it to its target.
 */
#include "platform/Platform.Owners.h"

#include "Platform.Owners.Stat.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

// This is the real user, while RunningAsAdministrator looks at the effective one; the two differ
// in a set-user-ID program.
UserId CurrentUser() { return getuid(); }

UserId AdministratorUser() { return 0; }

std::optional<UserId> UserNamed(const std::string& name) {
  if (name.empty()) return std::nullopt;
  passwd entry{};
  passwd* result = nullptr;
  std::vector<char> buffer(16384);
  // An unknown name is not an error for getpwnam_r: it returns 0 and leaves result null, so both
  // are tested.
  if (getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr) {
    return std::nullopt;
  }
  return result->pw_uid;
}

std::optional<UserId> FileOwner(const std::filesystem::path& file) {
  struct stat info {};
  if (lstat(file.c_str(), &info) != 0) return std::nullopt;
  return info.st_uid;
}

std::optional<OthersAccess> FileAccessOfOthers(const std::filesystem::path& file) {
  struct stat info {};
  if (lstat(file.c_str(), &info) != 0) return std::nullopt;
  return OthersAccess{(info.st_mode & S_IROTH) != 0, (info.st_mode & S_IWOTH) != 0};
}

std::optional<FileControl> ControlOf(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return ControlOfStatus(status);
}

FileControl ControlOfStatus(const struct stat& status) {
  FileControl control;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* owner = nullptr;
  // An owner with no account entry is shown by number, such as "1001". The name points into
  // buffer, so it is copied while that still lives.
  control.owner = getpwuid_r(status.st_uid, &entry, buffer.data(), buffer.size(), &owner) == 0 && owner
                      ? owner->pw_name
                      : std::to_string(status.st_uid);
  control.ownerIsAdministrator = status.st_uid == 0;
  control.groupMayWrite = (status.st_mode & S_IWGRP) != 0;
  control.othersMayWrite = (status.st_mode & S_IWOTH) != 0;
  return control;
}

bool RunningAsAdministrator() { return geteuid() == 0; }

}  // namespace platform
