#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Who may change a file or folder, as its owner and permissions tell.
struct FileControl {
  std::string owner;                  // the owning account's name (its number when it has none)
  bool ownerIsAdministrator = false;  // root here
  bool groupMayWrite = false;
  bool othersMayWrite = false;

  // Nobody but the administrator may change it.
  bool OnlyAdministratorMayChange() const { return ownerIsAdministrator && !groupMayWrite && !othersMayWrite; }
};

// For the file or folder itself (a link is followed); empty when it cannot be examined.
std::optional<FileControl> ControlOf(const std::filesystem::path& path);

// The process runs with the administrator's rights.
bool RunningAsAdministrator();

}  // namespace platform
