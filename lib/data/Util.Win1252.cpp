/*
 * Converts text between UTF-8 and WIN1252 one character at a time. Both directions share a table
 * for bytes 0x80 to 0x9F, searched by code point on the way in and indexed by byte on the way out.
 */
#include "Util.Win1252.h"

#include <array>

#include "foundation/Util.Utf8.h"

namespace {

// 0x80 to 0x9F; the other bytes are the Latin-1 code points. The five unused places map to
// themselves, as the Windows conversion does.
constexpr std::array<char32_t, 32> kFaixa80 = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string Utf8ParaWin1252(std::string_view texto) {
  std::string resultado;
  for (const char32_t c : DecodeUtf8(texto)) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      resultado += static_cast<char>(c);
      continue;
    }
    // The position found gives the byte: 0x2026 is at index 5 and becomes 0x85. With no match the
    // "?" stays.
    char byte = '?';
    for (std::size_t i = 0; i < kFaixa80.size(); ++i)
      if (kFaixa80[i] == c) byte = static_cast<char>(0x80 + i);
    resultado += byte;
  }
  return resultado;
}

std::string Win1252ParaUtf8(std::string_view texto) {
  std::string resultado;
  for (const char c : texto) {
    // char may be signed, and a negative value would fail the range test below.
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(resultado, byte >= 0x80 && byte < 0xA0 ? kFaixa80[byte - 0x80] : static_cast<char32_t>(byte));
  }
  return resultado;
}
