#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// An INI file read and written with the semantics of the Windows profile functions: section and
// key names compare without regard to case, values are trimmed of blanks and lose one pair of
// enclosing quotes, a write changes only its own line and keeps the rest of the file, and
// creates the file when it is missing. Every call reads the file anew, so edits made by someone
// else while the program runs are seen.
class IniFile {
 public:
  explicit IniFile(std::filesystem::path file);

  const std::filesystem::path& Path() const { return file_; }
  bool Exists() const;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // Throws std::runtime_error when the file cannot be written; the old file is then left whole.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void DeleteKey(std::string_view section, std::string_view key);

 private:
  std::filesystem::path file_;
};

}  // namespace platform
