#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.Owners.h"
#include "platform/Platform.Shell.h"

namespace platform {

// A place where someone besides the administrator may change what a program is.
struct ChangeableBy {
  std::filesystem::path path;
  bool folder = false;  // the program's folder or one above it, else the program itself
  FileControl control;
};

// A program opened once, examined through what was opened and started from it, never found again
// by its path (on POSIX; Windows starts it by its path): what the administrator starts is what
// was examined, whatever is renamed or swapped meanwhile in the folders around it.
class CheckedProgram {
 public:
  // Opens `name` in `folder` without following a link in its place. A program that cannot be
  // opened is reported by the start.
  CheckedProgram(const std::filesystem::path& folder, const std::string& name);
  ~CheckedProgram();
  CheckedProgram(const CheckedProgram&) = delete;
  CheckedProgram& operator=(const CheckedProgram&) = delete;

  const std::filesystem::path& Path() const { return program_; }

  // The first of the folder, the folders above it up to the root and the program that someone
  // besides the administrator may change; empty when only the administrator may change them all.
  // A folder above that others may write counts as the administrator's when it is the
  // administrator's and sticky (/tmp): there nobody else may rename what the administrator owns.
  std::optional<ChangeableBy> ChangeableByOthers() const;

  // Starts it as StartProgramDetached does.
  StartResult StartDetached(const std::vector<std::string>& arguments = {}) const;

 private:
  static std::filesystem::path FolderPath(const std::filesystem::path& folder);

  std::filesystem::path folder_;
  std::filesystem::path program_;
  std::intptr_t folderHandle_ = -1;   // a descriptor on POSIX; unused on Windows
  std::intptr_t programHandle_ = -1;  // a descriptor on POSIX; unused on Windows
  int openError_ = 0;                 // why the program could not be opened
};

}  // namespace platform
