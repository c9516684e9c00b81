/*
 * Converts between text and coded forms: character references, hexadecimal digits, a repeating-key
 * XOR and groups of three decimal digits. Code points read from numbers must pass IsScalarValue
 * before AppendUtf8 encodes them; a bad one quietly ends the reference conversion but makes
 * Descripta throw. The XOR and the hexadecimal dump work on raw bytes instead.
 */
#include <cstring>

#include "foundation/Util.Conversao.h"
#include "foundation/Util.Exception.h"
#include "foundation/Util.Funcoes.Texto.h"
#include "foundation/Util.Utf8.h"

// Character references, hexadecimal dumps and the byte scrambles.

namespace {

bool IsScalarValue(int code) { return code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF); }

}  // namespace

std::string TFuncoesTexto::ConverteEspecialXMLToStr(std::string_view pTexto) const {
  std::string t(pTexto);
  // Each round replaces a reference of at least four characters by one character, so it ends.
  for (auto start = t.find("&#"); start != std::string::npos; start = t.find("&#")) {
    const auto end = t.find(';', start + 2);
    if (end == std::string::npos) return t;
    const std::string number = t.substr(start + 2, end - start - 2);
    const auto code = TryStrToInt(number);
    // The text goes back with the earlier numeric references replaced and the named ones
    // untouched.
    if (!code || !IsScalarValue(*code)) return t;
    std::string character;
    AppendUtf8(character, static_cast<char32_t>(*code));
    t = Troca(t, "&#" + number + ";", character);
  }
  t = Troca(t, "&quot;", "\"");
  t = Troca(t, "&amp;", "&&");
  t = Troca(t, "&lt;", "<");
  return Troca(t, "&gt;", ">");
}

std::string TFuncoesTexto::AsciiToHex(std::string_view pBinaryString) const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(pBinaryString.size() * 2);
  for (const char c : pBinaryString) {
    // Without the unsigned cast a byte from 80 hex up could be negative and index before the
    // table.
    const auto byte = static_cast<unsigned char>(c);
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
  }
  return out;
}

std::unique_ptr<char[]> TFuncoesTexto::StrToAnsiChar(std::string_view pTexto) const {
  auto buffer = std::make_unique<char[]>(pTexto.size() + 1);
  std::memcpy(buffer.get(), pTexto.data(), pTexto.size());
  buffer[pTexto.size()] = '\0';
  return buffer;
}

std::string TFuncoesTexto::StrCrypt(std::string_view AString, std::string_view StrChave) const {
  std::string out(AString);
  if (StrChave.empty()) return out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char key = StrChave[i % StrChave.size()];
    // A byte equal to its key byte would become zero, so it stays as it is. Otherwise 41 hex with
    // key 42 gives 03, and a second pass gives 41 back.
    if (out[i] != key) out[i] = static_cast<char>(out[i] ^ key);
  }
  return out;
}

std::string TFuncoesTexto::Descripta(std::string_view pString, std::uint16_t pTamanho) const {
  const std::u32string text = DecodeUtf8(pString);
  std::string out;
  for (int group = pTamanho; group >= 1; --group) {
    // Groups are read from the last to the first, and Copy counts from 1: with pTamanho 2,
    // "066065" gives 065 from position 4, then 066 from position 1, hence "AB".
    const std::string digits = EncodeUtf8(Copy(text, 3 * group - 2, 3));
    const int code = StrToInt(digits);
    if (!IsScalarValue(code)) throw EConvertError("'" + digits + "' não é um código de caractere válido");
    AppendUtf8(out, static_cast<char32_t>(code));
  }
  return out;
}
