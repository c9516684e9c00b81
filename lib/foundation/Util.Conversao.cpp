/*
 * Converts integers and floating-point numbers to and from text, taking the decimal separator from
 * a parameter and not from the C locale. The Try functions do the parsing and return nullopt on
 * bad input; StrToInt, StrToFloat and StrToIntDef only add an exception or a default. FloatToFixed
 * and FloatToStr both start from a scientific form with 15 significant digits and place the
 * decimal point by hand.
 */
#include "foundation/Util.Conversao.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/Util.Exception.h"

namespace {

// Returns -1 for a character that is not a hexadecimal digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Accepts leading spaces, one sign and a "$", "x" or "0x" prefix, in that order. Trailing spaces
// are refused, as is anything else after the digits.
std::optional<int> TryStrToInt(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  bool hex = false;
  if (at < text.size() && (text[at] == '$' || text[at] == 'x' || text[at] == 'X')) {
    hex = true;
    ++at;
  } else if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    hex = true;
    at += 2;
  }
  // Refuses texts without digits, such as "", "-" and "$".
  if (at >= text.size()) return std::nullopt;
  // The limit applies to the magnitude, so -2147483648 is accepted while 2147483648 is not.
  // Hexadecimal may use all 32 bits.
  const std::int64_t limit = hex ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    const int digit = hex ? HexValue(text[at]) : (text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + digit;
    // Checking after each digit keeps the 64-bit value from overflowing, however long the text is.
    if (value > limit) return std::nullopt;
  }
  // The 32 bits are read as a signed number, so "$FFFFFFFF" gives -1.
  if (hex) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<int>(negative ? -value : value);
}

int StrToInt(std::string_view text) {
  if (const auto value = TryStrToInt(text)) return *value;
  throw EConvertError("'" + std::string(text) + "' não é um valor inteiro válido");
}

int StrToIntDef(std::string_view text, int defaultValue) { return TryStrToInt(text).value_or(defaultValue); }

std::string IntToStr(int value, int minimumDigits) {
  // Widened first, because the lowest int has no positive counterpart of the same type.
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  // The minimum counts digits without the sign: -5 with 3 digits gives "-005".
  if (static_cast<int>(digits.size()) < minimumDigits)
    digits.insert(0, static_cast<std::size_t>(minimumDigits) - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& settings) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  // Rewritten in the C form, checking the shape on the way, for from_chars.
  std::string plain;
  std::size_t at = first;
  // Copies a run of digits to the rewritten text and returns how many there were, so the caller
  // can tell a missing part.
  auto digits = [&] {
    const std::size_t start = at;
    while (at < last && text[at] >= '0' && text[at] <= '9') plain += text[at++];
    return at - start;
  };
  // A leading plus is dropped because from_chars does not accept one.
  if (at < last && (text[at] == '+' || text[at] == '-')) {
    if (text[at] == '-') plain += '-';
    ++at;
  }
  std::size_t mantissaDigits = digits();
  if (at < last && text[at] == settings.DecimalSeparator) {
    plain += '.';
    ++at;
    mantissaDigits += digits();
  }
  // Digits on one side of the separator are enough, so with a comma as separator both ",5" and
  // "5," pass, but "," alone does not.
  if (mantissaDigits == 0) return std::nullopt;
  if (at < last && (text[at] == 'e' || text[at] == 'E')) {
    plain += 'e';
    ++at;
    if (at < last && (text[at] == '+' || text[at] == '-')) plain += text[at++];
    if (digits() == 0) return std::nullopt;
  }
  // Catches leftovers, including a separator other than the one in the settings.
  if (at != last) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // A number outside the range of a double, such as 1e999, also ends here.
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

double StrToFloat(std::string_view text, const TFormatSettings& settings) {
  if (const auto value = TryStrToFloat(text, settings)) return *value;
  throw EConvertError("'" + std::string(text) + "' não é um valor de ponto flutuante válido");
}

// Rounded on the 15-significant-digit decimal form, as Round and the format masks do, so that
// 0.125 gives "0.13" although the nearest double lies a hair below it.
std::string FloatToFixed(double value, int decimals, char decimalSeparator) {
  decimals = std::max(decimals, 0);
  if (!std::isfinite(value)) return FloatToStr(value);
  char buffer[32];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14).ptr;
  const std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  const auto e = sci.find('e');
  std::string digits;
  for (const char c : sci.substr(0, e))
    if (c != '.') digits += c;
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());

  // The value as integer digits and fraction digits, then cut after `decimals` with carry.
  std::string integral;
  std::string fraction;
  if (exponent >= 0) {
    // For 1234.5 the exponent is 3, so the first four digits are the integral part and the
    // fraction begins with 5.
    const auto split = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() < split) digits.append(split - digits.size(), '0');
    integral = digits.substr(0, split);
    fraction = digits.substr(split);
  } else {
    integral = "0";
    // For 0.05 the exponent is -2, which puts one zero before the digits: "05...".
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  // One digit beyond the requested decimals is kept just to decide the rounding; since the sign is
  // set aside, halves move away from zero.
  fraction.resize(static_cast<std::size_t>(decimals) + 1, '0');
  const bool up = fraction.back() >= '5';
  fraction.pop_back();
  std::string kept = integral + fraction;
  // The carry runs left through the nines. 9.996 with two decimals keeps "999", which turns into
  // "000" and gains a leading 1, giving "10.00".
  if (up) {
    auto i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[i - 1];
  }
  std::string text = value < 0 ? "-" : "";
  // The separator is placed by counting from the right, because the carry may have lengthened the
  // integral part.
  text += kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
  if (decimals > 0) text += decimalSeparator + kept.substr(kept.size() - static_cast<std::size_t>(decimals));
  return text;
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Also covers negative zero, which is written without a sign.
  if (value == 0) return "0";
  // 15 significant digits in scientific form: [-]d.dddddddddddddde[+-]x
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const bool negative = sci.front() == '-';
  const auto e = sci.find('e');
  std::string digits;
  for (const char c : sci.substr(0, e))
    if (c >= '0' && c <= '9') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());

  std::string out = negative ? "-" : "";
  // Very small and very large values keep the exponent: 0.0001 is written out, 0.00001 becomes
  // "1E-5" and 1e15 becomes "1E15".
  if (exponent < -4 || exponent >= 15) {
    out += digits[0];
    if (digits.size() > 1) out += settings.DecimalSeparator + digits.substr(1);
    out += 'E' + std::to_string(exponent);
  } else if (exponent < 0) {
    out += '0';
    out += settings.DecimalSeparator;
    out += std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    const auto whole = static_cast<std::size_t>(exponent + 1);
    // Trailing zeros were stripped above, so whole numbers get them back here: 1500 has the digits
    // "15" and needs four places.
    if (digits.size() <= whole) {
      out += digits + std::string(whole - digits.size(), '0');
    } else {
      out += digits.substr(0, whole);
      out += settings.DecimalSeparator;
      out += digits.substr(whole);
    }
  }
  return out;
}
