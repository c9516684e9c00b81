#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A key path without its leading and trailing backslashes; empty for the root of the tree and
// nothing at all when a name inside the path is empty ("A\\B"), which no key can have.
std::optional<std::string> NormalizaChave(std::string_view key);

// The message of a RegistryError for such a path.
std::string ChaveInvalida(std::string_view key);

}  // namespace platform
