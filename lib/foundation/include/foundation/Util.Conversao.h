#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Util.FormatSettings.h"

// Number <-> text conversions with the system's rules, independent of the machine's locale.

// A 32-bit integer: leading blanks, an optional sign, decimal digits or hexadecimal after "$",
// "x" or "0x" (hexadecimal fills the 32 bits, so "$FFFFFFFF" is -1). Nothing may follow.
std::optional<int> TryStrToInt(std::string_view text);
// Throws EConvertError "'<text>' não é um valor inteiro válido".
int StrToInt(std::string_view text);
int StrToIntDef(std::string_view text, int defaultValue);

// Decimal text of a whole number, zero-filled on the left to at least `minimumDigits` digits (as
// the number format "00" writes 5 as "05" and 123 as "123").
std::string IntToStr(int value, int minimumDigits = 1);

// A real written with the settings' decimal separator: blanks around, optional sign, digits,
// optional fraction and exponent ("1,5E-3"). No thousands separators.
std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& settings = FormatSettings());
// Throws EConvertError "'<text>' não é um valor de ponto flutuante válido".
double StrToFloat(std::string_view text, const TFormatSettings& settings = FormatSettings());

// The general format: at most 15 significant digits, no trailing zeros, the settings' decimal
// separator; exponent form ("1,5E-6", "1E15") below 0.0001 and from 1E15 up. Infinities and NaN
// are written "INF", "-INF" and "NAN".
std::string FloatToStr(double value, const TFormatSettings& settings = FormatSettings());

// Fixed notation with exactly `decimals` decimals (no thousands separator), e.g. "1234.50" or
// "1234,50"; rounded half away from zero on the value's 15 significant digits, as the format masks
// do (0.125 gives "0.13", 2.675 "2.68"). Infinities and NaN as FloatToStr writes them.
std::string FloatToFixed(double value, int decimals, char decimalSeparator);
