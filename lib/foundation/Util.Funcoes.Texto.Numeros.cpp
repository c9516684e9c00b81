/*
 * Rounds, truncates and formats numbers, in part by way of their decimal text, so that binary
 * fractions do not leak into the result. Round and Trunc start from FloatToStr; Trunc also needs
 * WithoutExponent, because cutting digits after the separator only makes sense in plain notation.
 * Base26 and Base36 build their codes from the rightmost digit.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/Util.Conversao.h"
#include "foundation/Util.Exception.h"
#include "foundation/Util.Funcoes.Texto.h"

// Arithmetic, decimal rounding, masks and positional codes.

namespace {

// The general text of a number written without exponent: "1,5E-6" becomes "0,0000015" and
// "1E15" becomes "1000000000000000".
std::string WithoutExponent(std::string_view text, char separator) {
  const auto e = text.find('E');
  if (e == std::string_view::npos) return std::string(text);
  const int exponent = std::stoi(std::string(text.substr(e + 1)));
  std::string_view mantissa = text.substr(0, e);
  std::string sign;
  if (!mantissa.empty() && mantissa.front() == '-') {
    sign = "-";
    mantissa.remove_prefix(1);
  }
  const auto sepAt = mantissa.find(separator);
  const int wholeDigits = static_cast<int>(sepAt == std::string_view::npos ? mantissa.size() : sepAt);
  std::string digits;
  for (const char c : mantissa)
    if (c != separator) digits += c;
  // Where the separator falls, counted from the left of the digits: "1,5E-6" has one whole digit,
  // so 1 - 6 = -5 puts five zeros before "15"; "1,2345E2" gives 3 and "123,45".
  const int point = wholeDigits + exponent;
  const auto size = static_cast<int>(digits.size());
  if (point <= 0) return sign + "0" + separator + std::string(static_cast<std::size_t>(-point), '0') + digits;
  if (point >= size) return sign + digits + std::string(static_cast<std::size_t>(point - size), '0');
  return sign + digits.substr(0, static_cast<std::size_t>(point)) + separator +
         digits.substr(static_cast<std::size_t>(point));
}

std::string Reversed(std::string text) {
  std::reverse(text.begin(), text.end());
  return text;
}

}  // namespace

double TFuncoesTexto::DivisaoSegura(double pDividendo, double pDivisor) const {
  if (pDivisor == 0) return 0;
  const double quotient = pDividendo / pDivisor;
  // An overflow or a NaN operand also yields 0.
  return std::isfinite(quotient) ? quotient : 0;
}

double TFuncoesTexto::Round(double pValor, int pDecimais) const {
  const double scale = std::pow(10.0, pDecimais);
  // Through the 15-digit text, so that 234.49999999999997 (2.345 x 100) counts as 234.5.
  const double x = TryStrToFloat(FloatToStr(pValor * scale)).value_or(0);
  double integral = std::trunc(x);
  const double fraction = x - integral;
  // Halves go away from zero: 2.345 with two decimals becomes 234.5, then 235, then 2.35, and
  // -2.345 becomes -2.35.
  if (fraction >= 0.5) integral += 1;
  if (fraction <= -0.5) integral -= 1;
  return integral / scale;
}

double TFuncoesTexto::Trunc(double pValor, int pDecimais) const {
  if (!std::isfinite(pValor)) return pValor;
  const char separator = FormatSettings().DecimalSeparator;
  std::string text = WithoutExponent(FloatToStr(pValor), separator);
  const auto at = text.find(separator);
  // Keeps the separator and at most pDecimais digits: "2,999" with 2 is cut to four characters,
  // "2,99". A negative count acts as 0.
  if (at != std::string::npos)
    text.resize(std::min(text.size(), at + 1 + static_cast<std::size_t>(std::max(pDecimais, 0))));
  return StrToFloat(text);
}

std::string TFuncoesTexto::RetiraZeroAEsquerda(std::string_view pNumero) const {
  const auto value = TryStrToInt(pNumero);
  // Text that does not read as an integer gives an empty string, not the input.
  return value ? std::to_string(*value) : std::string();
}

std::string TFuncoesTexto::MontaMascara(int pTamanho, int pDecimais) const {
  auto repeat = [](char c, int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), c); };
  std::string mask = pDecimais <= 0 ? repeat('#', pTamanho - 2) + "0."
                                    : repeat('#', pTamanho - pDecimais - 2) + "0." + repeat('0', pDecimais);
  // Reversed, the digits nearest the point come first: 8 and 2 give "####0.00", reversed
  // "00.0####", which becomes "00.0##,#" and so "#,##0.00".
  mask = Reversed(Troca(Reversed(mask), ".0###", ".0##,"));
  mask = Reversed(Troca(Reversed(mask), "####", ",###"));
  // With 7 and 2 the comma would lead with nothing before it, as in ",##0.00"; the mask becomes
  // "###0.00".
  if (!mask.empty() && mask.front() == ',') mask.front() = '#';
  return mask;
}

std::string TFuncoesTexto::Base26(int pId) const {
  std::string out;
  // There is no zero digit, hence the n - 1: 26 is "Z", while 27 gives "A" and then (27 - 1) / 26
  // = 1 gives another "A". Zero or less gives an empty string.
  for (int n = pId; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
  return out;
}

std::string TFuncoesTexto::Base36(int pNumero, int pQuantidadeCasas) const {
  // 36^6 is already past the largest int.
  std::int64_t limit = 1;
  for (int i = 0; i < std::min(pQuantidadeCasas, 6); ++i) limit *= 36;
  // The code has a fixed width: two places hold up to 1295, "ZZ", and 35 comes out as "0Z".
  if (pNumero < 0 || pNumero >= limit) throw Exception("Limite excedido.");
  static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string out(static_cast<std::size_t>(std::max(pQuantidadeCasas, 0)), '0');
  int n = pNumero;
  for (auto it = out.rbegin(); it != out.rend() && n > 0; ++it, n /= 36) *it = digits[n % 36];
  return out;
}
