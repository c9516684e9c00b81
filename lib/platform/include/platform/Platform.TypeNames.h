#pragma once

#include <string>
#include <typeinfo>

namespace platform {

// The type's name as written in the source ("ns::EFalha"), or the compiler's raw name when it
// cannot be read back.
std::string ReadableTypeName(const std::type_info& type);

}  // namespace platform
