#include "foundation/Util.Exception.h"

#include <typeindex>
#include <unordered_map>

#include "platform/Platform.TypeNames.h"

namespace {

std::string UnqualifiedName(const std::type_info& type) {
  const std::string name = platform::ReadableTypeName(type);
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

}  // namespace

std::string ClassNameOf(const std::type_info& type) {
  // Every log line of an object names its class: demangle each type once per thread, not per line.
  thread_local std::unordered_map<std::type_index, std::string> nomes;
  auto [posicao, novo] = nomes.try_emplace(std::type_index(type));
  if (novo) posicao->second = UnqualifiedName(type);
  return posicao->second;
}

std::string ExceptionClassName(const std::exception& error) {
  if (const auto* ours = dynamic_cast<const Exception*>(&error)) return ours->ClassName();
  return ClassNameOf(typeid(error));
}
