#include "foundation/Util.Exception.h"

#include <mutex>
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
  // Every log line of an object names its class: each type is demangled once, not per line. Never
  // destroyed, since objects log from their destructors until the very end of the process.
  static auto& nomes = *new std::unordered_map<std::type_index, std::string>();
  static auto& guarda = *new std::mutex();
  const std::lock_guard lock(guarda);
  auto [posicao, novo] = nomes.try_emplace(std::type_index(type));
  if (novo) posicao->second = UnqualifiedName(type);
  return posicao->second;
}

std::string ExceptionClassName(const std::exception& error) {
  if (const auto* ours = dynamic_cast<const Exception*>(&error)) return ours->ClassName();
  return ClassNameOf(typeid(error));
}
