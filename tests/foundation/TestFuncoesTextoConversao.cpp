/*
 * Checks the conversions between text and numbers in both directions. Integers are read by strict
 * rules with several hexadecimal prefixes, and each refusal shows up as an empty optional, an
 * exception or a default, depending on the function called. Floating values pass through a form of
 * 15 significant digits, which decides both the printed text and the rounding. The decimal
 * separator is a comma unless the caller gives another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/Util.Conversao.h"
#include "foundation/Util.Exception.h"

namespace {

TEST(Conversion, StrToIntReadsThePlatformForms) {
  struct Case {
    const char* text;
    int value;
  };
  // Hexadecimal digits fill the 32 bits directly, so $FFFFFFFF is -1. The smallest value is
  // written as a subtraction because 2147483648 does not fit an int.
  const Case cases[] = {{"0", 0},
                        {"  12", 12},
                        {"-12", -12},
                        {"+12", 12},
                        {"$ff", 255},
                        {"xFF", 255},
                        {"0x7fffffff", 2147483647},
                        {"$FFFFFFFF", -1},
                        {"-$10", -16},
                        {"2147483647", 2147483647},
                        {"-2147483648", -2147483647 - 1}};
  for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(Conversion, StrToIntRefusesWithTheText) {
  // Blanks are accepted before the number but not after it. $100000000 needs 33 bits and is
  // refused.
  for (const char* text : {"", " ", "12 ", "1.0", "abc", "$", "0x", "2147483648", "$100000000", "1_000"})
    EXPECT_FALSE(TryStrToInt(text).has_value()) << text;
  try {
    StrToInt("12a");
    // Reached only if the call above did not throw.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'12a' não é um valor inteiro válido");
  }
  EXPECT_EQ(StrToIntDef("x", 7), 7);
}

TEST(Conversion, FloatToStrGeneralFormat) {
  TFormatSettings dot;
  dot.DecimalSeparator = '.';
  struct Case {
    double value;
    const char* text;
  };
  // 0.1 + 0.2 is 0.30000000000000004 as a double, and 15 digits bring it back to 0,3. The exponent
  // form starts at 1E15 for large values and below 0,0001 for small ones.
  const Case cases[] = {{0, "0"},
                        {1, "1"},
                        {-2.5, "-2,5"},
                        {234.49999999999997, "234,5"},
                        {0.1 + 0.2, "0,3"},
                        {1e14, "100000000000000"},
                        {1e15, "1E15"},
                        {123456789012345678.0, "1,23456789012346E17"},
                        {0.0001, "0,0001"},
                        {0.00001, "1E-5"},
                        {-1.5e-6, "-1,5E-6"},
                        {1.0 / 3, "0,333333333333333"}};
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
  EXPECT_EQ(FloatToStr(-2.5, dot), "-2.5");
  EXPECT_EQ(FloatToStr(std::nan("")), "NAN");
}

TEST(Conversion, FloatToFixedRoundsHalvesAwayFromZeroOnFifteenDigits) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 0.125, 2.675 and 1.005 are stored a hair below the half; the 15-digit form rounds them up.
  const Case cases[] = {{0.125, 2, "0.13"},
                        {2.675, 2, "2.68"},
                        {1.005, 2, "1.01"},
                        {0.135, 2, "0.14"},
                        {-0.125, 2, "-0.13"},
                        {0.124999, 2, "0.12"},
                        {999.995, 2, "1000.00"},
                        {9.5, 0, "10"},
                        {0.0, 2, "0.00"},
                        {1234.5, 2, "1234.50"},
                        {1e15, 1, "1000000000000000.0"},
                        {1.5e-7, 3, "0.000"},
                        {0.0005, 3, "0.001"},
                        {123456789012.34, 2, "123456789012.34"}};
  for (const auto& c : cases) EXPECT_EQ(FloatToFixed(c.value, c.decimals, '.'), c.text) << c.value;
  EXPECT_EQ(FloatToFixed(2.675, 2, ','), "2,68");
}

TEST(Conversion, StrToFloatUsesTheSettingsSeparator) {
  TFormatSettings dot;
  dot.DecimalSeparator = '.';
  // Unlike StrToInt, blanks are allowed at both ends, and digits may be absent on one side of the
  // separator. A lone separator, a thousands point or an unfinished exponent is refused.
  EXPECT_DOUBLE_EQ(StrToFloat("2,5"), 2.5);
  EXPECT_DOUBLE_EQ(StrToFloat(" -1,5E-3 "), -0.0015);
  EXPECT_DOUBLE_EQ(StrToFloat("1,"), 1);
  EXPECT_DOUBLE_EQ(StrToFloat(",5"), 0.5);
  EXPECT_DOUBLE_EQ(StrToFloat("2.5", dot), 2.5);
  for (const char* text : {"", ",", "2.5", "1.000,5", "1E", "INF", "nan", "1 2"})
    EXPECT_FALSE(TryStrToFloat(text).has_value()) << text;
  EXPECT_THROW(StrToFloat("abc"), EConvertError);
}

TEST(Conversion, FloatTextRoundTripKeepsFifteenDigits) {
  // The values have at most 15 significant digits, so nothing is lost in the text.
  for (double v : {3.14159265358979, -2.71828182845905, 123456.789, 1e-10, 9.87654321e20}) {
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(v)), v) << v;
  }
}

}  // namespace
