/*
 * Gives a test a scratch folder that lasts as long as its object, plus helpers that read and write
 * whole files byte for byte.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/Platform.Paths.h"

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    // Two random numbers make a clash between tests unlikely; create_directories would accept an
    // existing folder silently.
    path_ = std::filesystem::temp_directory_path() /
            platform::PathFromUtf8("oriel-test-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // With an error_code a failed removal does not throw out of the destructor, which would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `name` is UTF-8, as every text of ours.
  std::filesystem::path operator/(const std::string& name) const { return path_ / platform::PathFromUtf8(name); }

 private:
  std::filesystem::path path_;
};

// A file that cannot be opened gives "", just as an empty one does.
inline std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline void WriteWholeFile(const std::filesystem::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
}
