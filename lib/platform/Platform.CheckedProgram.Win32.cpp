/*
 * Examines and starts a program by its path: ChangeableByOthers climbs from the folder to the
 * root, reports the first folder that others may change, and then looks at the program itself.
 */
#include "platform/Platform.CheckedProgram.h"

namespace platform {

// Windows starts a program by its path only: the folders are examined by path as well.
CheckedProgram::CheckedProgram(const std::filesystem::path& folder, const std::string& name)
    : folder_(FolderPath(folder)), program_(folder_ / name) {}

CheckedProgram::~CheckedProgram() = default;

std::optional<ChangeableBy> CheckedProgram::ChangeableByOthers() const {
  for (std::filesystem::path path = folder_;; path = path.parent_path()) {
    const std::optional<FileControl> control = ControlOf(path);
    // A folder whose control cannot be read counts as changeable, reported with a default
    // FileControl.
    if (!control) return ChangeableBy{path, true, FileControl{}};
    if (!control->OnlyAdministratorMayChange()) return ChangeableBy{path, true, *control};
    // The root's parent path is the root again, so without this stop the climb would never end.
    if (path == path.root_path() || !path.has_parent_path()) break;
  }
  const std::optional<FileControl> control = ControlOf(program_);
  if (!control || control->OnlyAdministratorMayChange()) return std::nullopt;
  return ChangeableBy{program_, false, *control};
}

StartResult CheckedProgram::StartDetached(const std::vector<std::string>& arguments) const {
  return StartProgramDetached(program_.string(), arguments);
}

}  // namespace platform
