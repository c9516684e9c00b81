/*
 * Tells who owns a file and who besides the owner may write to it, from its mode bits.
 */
#include "platform/Platform.FileOwners.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

std::optional<FileControl> ControlOf(const std::filesystem::path& path) {
  struct stat status {};
  // stat follows links, so the answer is about the target.
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  FileControl control;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* owner = nullptr;
  // A user id without an account gives success but a null owner; its number is used instead, such
  // as "1000".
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
