#include "foundation/Util.Exception.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

std::string ClassNameOf(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Keep the last component of a qualified name, ignoring what stands inside template arguments.
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}

std::string ExceptionClassName(const std::exception& error) {
  if (const auto* ours = dynamic_cast<const Exception*>(&error)) return ours->ClassName();
  return ClassNameOf(typeid(error));
}
