/*
 * Makes a mangled type name readable, falling back to the raw name when demangling fails.
 */
#include "platform/Platform.TypeNames.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace platform {

std::string ReadableTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns malloc memory, hence std::free.
  const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                         std::free);
  return status == 0 && demangled ? demangled.get() : type.name();
}

}  // namespace platform
