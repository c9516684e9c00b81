#pragma once

#include <string>
#include <string_view>

namespace platform {

// Upper-cases a-z and nothing else, so accented letters stay as they are: the way the system
// compares executable, section, key and field names.
std::string AsciiUpper(std::string_view text);

char AsciiLower(char c);

// Equal when only the case of a-z differs.
bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace platform
