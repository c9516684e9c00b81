#pragma once

#include <string>

namespace platform {

// A library of the system loaded while the program runs, for a dependency the program can do
// without until it is used. Unloaded when the object goes.
class SharedLibrary {
 public:
  // The library `name`, found where the system looks for libraries. Throws std::runtime_error
  // naming it and saying why it could not be loaded.
  explicit SharedLibrary(const std::string& name);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of the exported function or object `symbol`; null when the library has none.
  void* Symbol(const char* symbol) const;

 private:
  void* vHandle;
};

}  // namespace platform
