#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Texts are UTF-8; routines that count, cut or classify characters work on code points, so "ç"
// is one character. A byte that does not start a valid UTF-8 sequence reads as U+FFFD.

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view codePoints);
void AppendUtf8(std::string& out, char32_t codePoint);

// A Windows-1252 text (the Windows code page of Western Europe and Brazil) in UTF-8. ISO-8859-1
// texts are read the same way, as web clients do: the two differ only in 0x80-0x9F, where
// ISO-8859-1 has control characters that no real text holds.
std::string Windows1252ToUtf8(std::string_view text);

// Number of characters of a text.
std::size_t Utf8Length(std::string_view text);

// `count` characters from character `index` (counted from 1), clamped to the text: an index
// below 1 starts at the first character, a count of 0 or less gives an empty text.
std::u32string Copy(std::u32string_view text, int index, int count);
std::string Copy(std::string_view text, int index, int count);

// Without the blanks and control characters (code <= U+0020) at both ends.
std::u32string Trim(std::u32string_view text);
std::string Trim(std::string_view text);

// Letter case of ASCII, Latin-1 and Latin Extended-A letters; other characters stay as they are.
char32_t UpperCaseChar(char32_t c);
char32_t LowerCaseChar(char32_t c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
