/*
 * Converts text between UTF-8, Windows-1252 and code points, and builds copying, trimming and case
 * mapping on that. Copy and the case functions decode the bytes to code points, work there and
 * encode again, so an index or count means code points, not bytes. Malformed input raises no
 * error: it becomes U+FFFD while decoding, as do unencodable values while encoding. The functions
 * share no state.
 */
#include "foundation/Util.Utf8.h"

#include <algorithm>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Reads one code point at `at` and moves past it; invalid or overlong sequences, surrogates and
// values past U+10FFFF read as U+FFFD and consume one byte.
char32_t ReadCodePoint(std::string_view text, std::size_t& at) {
  // `at` must be inside the text; the callers' loops check it. The cast keeps bytes from 0x80 up
  // from turning negative where char is signed.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    // `minimum` is the smallest value that needs this length: C0 80 would give 0, below 0x80, and
    // is refused as overlong.
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++at;
    return kReplacement;
  }
  // A sequence cut off by the end gives one U+FFFD per byte left: E2 82 gives two, as 82 is then
  // read as a lead.
  if (at + length > text.size()) {
    ++at;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(byte)) {
      // Only the lead is skipped, so the byte that broke the sequence is read afresh: C3 41 gives
      // U+FFFD and then "A".
      ++at;
      return kReplacement;
    }
    // Six bits per continuation byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (byte & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++at;
    return kReplacement;
  }
  at += length;
  return value;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is an upper bound.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) out += ReadCodePoint(text, at);
  return out;
}

std::string Windows1252ToUtf8(std::string_view text) {
  // 0x80-0x9F; the five undefined bytes keep their C1 code points.
  static constexpr char32_t kFaixa80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kFaixa80[byte - 0x80] : char32_t{byte});
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E7 becomes C3 A7: the top bits 3 go in the lead, the low six bits 0x27 in the
    // continuation.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string EncodeUtf8(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (const char32_t c : codePoints) AppendUtf8(out, c);
  return out;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  // Counts by the same reader as DecodeUtf8, so the result equals its length, malformed bytes
  // included, without building the string.
  for (std::size_t at = 0; at < text.size(); ++count) ReadCodePoint(text, at);
  return count;
}

std::u32string Copy(std::u32string_view text, int index, int count) {
  // Positions start at 1. A lower index is raised without shortening the count: index -1 with
  // count 2 on "abc" gives "ab".
  if (index < 1) index = 1;
  const auto start = static_cast<std::size_t>(index - 1);
  // Must come before substr: a negative count would turn into a huge size, and a start beyond the
  // end would throw. A count past the end is cut by substr.
  if (count <= 0 || start >= text.size()) return {};
  return std::u32string(text.substr(start, static_cast<std::size_t>(count)));
}

std::string Copy(std::string_view text, int index, int count) {
  return EncodeUtf8(Copy(DecodeUtf8(text), index, count));
}

// Cuts everything up to U+0020, so tabs, line breaks and other control characters go too, while
// U+00A0 stays. Text made only of these gives an empty string.
std::u32string Trim(std::u32string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && text[first] <= U' ') ++first;
  while (last > first && text[last - 1] <= U' ') --last;
  return std::u32string(text.substr(first, last - first));
}

std::string Trim(std::string_view text) {
  // Every byte of a multi-byte sequence is above 0x7F, so trimming bytes keeps sequences whole.
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return std::string(text.substr(first, last - first));
}

char32_t UpperCaseChar(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // à..þ except ÷
  if (c == 0xFF) return 0x178;                               // ÿ -> Ÿ
  // The excluded code points break the pairing by neighbours; U+0178, already upper case, would
  // otherwise become U+0177.
  if (c >= 0x100 && c <= 0x17E && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x178) {
    // Latin Extended-A pairs: even/odd from U+0100 to U+0137 and from U+014A to U+0177, odd/even
    // from U+0139 to U+0148 and from U+0179 to U+017E.
    const bool evenPairs = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    // U+0101 goes to U+0100 here; U+017E goes to U+017D by the line below.
    if (evenPairs) return (c % 2 == 1) ? c - 1 : c;
    return (c % 2 == 0) ? c - 1 : c;
  }
  return c;
}

char32_t LowerCaseChar(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // À..Þ except ×
  if (c == 0x178) return 0xFF;
  // U+0178 needs no exclusion here, having returned just above.
  if (c >= 0x100 && c <= 0x17E && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149) {
    const bool evenPairs = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    if (evenPairs) return (c % 2 == 0) ? c + 1 : c;
    return (c % 2 == 1) ? c + 1 : c;
  }
  return c;
}

namespace {

template <char32_t (*Map)(char32_t)>
std::string MapCase(std::string_view text) {
  // Maps one code point to one, so it can be done in place.
  std::u32string codes = DecodeUtf8(text);
  std::transform(codes.begin(), codes.end(), codes.begin(), Map);
  return EncodeUtf8(codes);
}

}  // namespace

std::string UpperCase(std::string_view text) { return MapCase<UpperCaseChar>(text); }

std::string LowerCase(std::string_view text) { return MapCase<LowerCaseChar>(text); }
