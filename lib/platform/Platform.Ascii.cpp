/*
 * Changes the case of A to Z alone, whatever the locale, so the bytes of accented UTF-8 letters
 * stay as they are; comparison checks sizes first because std::equal reads b for a's length.
 */
#include "platform/Platform.Ascii.h"

#include <algorithm>

namespace platform {

std::string AsciiUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace platform
