/*
 * Checks the numeric helpers: division, rounding, cutting, leading zeros, number masks and letter
 * codes. Round and Trunc work on the decimal text of a value, so their cases stand where the
 * binary value and its 15 digits disagree. Bad input mostly gives zero or an empty text; Base36 is
 * the exception and throws. The two letter codes are also read back over a range of numbers, which
 * shows that different numbers get different codes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/Util.Exception.h"
#include "helpers/Util.Funcoes.h"

namespace {

const TFuncoes& F() { return TFuncoes::get(); }

TEST(FuncoesTextoNumeros, DivisaoSegura) {
  EXPECT_EQ(F().DivisaoSegura(1, 0), 0);
  EXPECT_EQ(F().DivisaoSegura(0, 0), 0);
  EXPECT_DOUBLE_EQ(F().DivisaoSegura(7, 2), 3.5);
  EXPECT_DOUBLE_EQ(F().DivisaoSegura(-9, 3), -3);
  // The quotient would be 1e616, far above the largest double, and such a result is given as zero
  // too.
  EXPECT_EQ(F().DivisaoSegura(1e308, 1e-308), 0);  // overflow
}

TEST(FuncoesTextoNumeros, RoundExamples) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  // Negative decimals round to the left of the point: with -1, 1234.5 goes to 1230 and 1235, a
  // half of ten, goes up to 1240.
  const Case cases[] = {
      {2.345, 2, 2.35}, {-2.345, 2, -2.35}, {-2.5, 0, -3},      {2.5, 0, 3},        {1.005, 2, 1.01},
      {2.344, 2, 2.34}, {0.125, 2, 0.13},   {-0.125, 2, -0.13}, {1234.5, -1, 1230}, {1235, -1, 1240},
      {0.0, 2, 0.0},    {-0.4, 0, 0},       {10.075, 2, 10.08}, {8.325, 2, 8.33},   {1.45, 1, 1.5},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(F().Round(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

TEST(FuncoesTextoNumeros, RoundHalvesAwayFromZeroAcrossMagnitudes) {
  // n + 0.5 at every scale written with few digits: the text round trip must see the half.
  for (int decimals = 0; decimals <= 6; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    for (long long n : {0LL, 1LL, 2LL, 7LL, 12LL, 99LL, 123LL, 4567LL, 98765LL, 1234567LL}) {
      // For n = 12 and two decimals this is 12.5 / 100 = 0.125, which must become 0.13, and -0.125
      // must become -0.13.
      const double half = (static_cast<double>(n) + 0.5) / scale;
      EXPECT_DOUBLE_EQ(F().Round(half, decimals), static_cast<double>(n + 1) / scale) << half;
      EXPECT_DOUBLE_EQ(F().Round(-half, decimals), -static_cast<double>(n + 1) / scale) << -half;
      // Just under the half, 0.1249 in the same example, must still go down to 0.12.
      const double below = (static_cast<double>(n) + 0.49) / scale;
      EXPECT_DOUBLE_EQ(F().Round(below, decimals), static_cast<double>(n) / scale) << below;
    }
  }
}

TEST(FuncoesTextoNumeros, RoundOfWhatDoesNotConvertIsZero) {
  EXPECT_EQ(F().Round(std::numeric_limits<double>::infinity(), 2), 0);
  EXPECT_EQ(F().Round(std::nan(""), 2), 0);
}

TEST(FuncoesTextoNumeros, Trunc) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  // The cut goes toward zero, so -1.239 gives -1.23. A value written with an exponent is cut at
  // its true place: 1.5e-6 is 0.0000015, so six decimals leave 0.000001 and four leave 0. Negative
  // decimals cut at the unit, unlike in Round.
  const Case cases[] = {
      {1.239, 2, 1.23},        {-1.239, 2, -1.23},    {1.239, 0, 1},         {5, 2, 5},
      {0.1 + 0.2, 1, 0.3},  // the 15-digit text is 0,3
      {2.999999, 5, 2.99999},  {1.5, -1, 1},          {1.5e-6, 6, 0.000001}, {1.5e-6, 7, 0.0000015},
      {1.5e-6, 4, 0},  // exponent form, cut on the digits
      {-1.5e-6, 6, -0.000001}, {1.25e20, 2, 1.25e20},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(F().Trunc(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

// The text is read as an integer and written again, which also turns $1F into 31 and drops a plus
// sign. What can't be read, or exceeds 32 bits, gives an empty text and no exception.
TEST(FuncoesTextoNumeros, RetiraZeroAEsquerda) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"000123", "123"},
      {"0", "0"},
      {"  42", "42"},
      {"-007", "-7"},
      {"+5", "5"},
      {"$1F", "31"},
      {"x10", "16"},
      {"0x10", "16"},
      {"2147483647", "2147483647"},
      {"-2147483648", "-2147483648"},
      {"2147483648", ""},
      {"12a", ""},
      {"", ""},
      {"42 ", ""},
      {"1.5", ""},
      {"-", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(F().RetiraZeroAEsquerda(c.input), c.expected) << c.input;
}

TEST(FuncoesTextoNumeros, MontaMascara) {
  struct Case {
    int size;
    int decimals;
    const char* expected;
  };
  // The size counts the whole mask with its point and comma: size 10 with two decimals gives the
  // ten characters of "###,##0.00". The mask never gets shorter than "0.", even for size 1.
  const Case cases[] = {
      {10, 2, "###,##0.00"}, {6, 0, "#,##0."}, {14, 2, "######,,##0.00"}, {4, 2, "0.00"}, {3, 0, "#0."},
      {2, 0, "0."},          {1, 0, "0."},     {5, -1, "###0."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(F().MontaMascara(c.size, c.decimals), c.expected) << c.size << "," << c.decimals;
}

TEST(FuncoesTextoNumeros, Base26Examples) {
  struct Case {
    int id;
    const char* expected;
  };
  // There is no digit for zero, so the letters run from 1 to 26: Z is 26, AA is 26 + 1 = 27, and
  // ZZ is 26 * 26 + 26 = 702. Zero and below have no code.
  const Case cases[] = {{1, "A"},    {26, "Z"},    {27, "AA"}, {52, "AZ"}, {677, "ZA"},
                        {702, "ZZ"}, {703, "AAA"}, {0, ""},    {-5, ""}};
  for (const auto& c : cases) EXPECT_EQ(F().Base26(c.id), c.expected) << c.id;
}

// Reading back the spreadsheet letters, to check every number has its own code.
int FromBase26(const std::string& letters) {
  int n = 0;
  // "AZ" gives 1, then 1 * 26 + 26 = 52.
  for (const char c : letters) n = n * 26 + (c - 'A' + 1);
  return n;
}

TEST(FuncoesTextoNumeros, Base26RoundTrip) {
  std::string previous;
  for (int n = 1; n <= 20000; ++n) {
    const std::string code = F().Base26(n);
    ASSERT_EQ(FromBase26(code), n) << code;
    // Codes must grow, first in length and then in alphabetical order, so no code can repeat.
    ASSERT_TRUE(code.size() > previous.size() || code > previous) << code << " after " << previous;
    previous = code;
  }
}

TEST(FuncoesTextoNumeros, Base36Examples) {
  EXPECT_EQ(F().Base36(46655, 3), "ZZZ");
  EXPECT_EQ(F().Base36(35, 2), "0Z");
  EXPECT_EQ(F().Base36(0, 0), "");
  EXPECT_EQ(F().Base36(0, 4), "0000");
  EXPECT_EQ(F().Base36(36, 2), "10");
  EXPECT_EQ(F().Base36(2147483647, 8), "00ZIK0ZJ");
  // The first number that does not fit is 36 to the power of the width: 46656 for three digits, 36
  // for one. Width zero holds only zero, and negative numbers are refused.
  for (const auto& [n, k] : {std::pair{46656, 3}, {36, 1}, {1, 0}, {-1, 3}}) {
    try {
      F().Base36(n, k);
      // Records the failure without leaving the test, so the remaining pairs still run.
      ADD_FAILURE() << n << " in " << k << " should fail";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Limite excedido.");
    }
  }
}

TEST(FuncoesTextoNumeros, Base36RoundTrip) {
  // 7 shares no factor with 36, so the steps reach every last digit while skipping most numbers.
  for (int n = 0; n < 36 * 36 * 36; n += 7) {
    const std::string code = F().Base36(n, 3);
    ASSERT_EQ(code.size(), 3u);
    EXPECT_EQ(std::stoi(code, nullptr, 36), n) << code;
  }
}

}  // namespace
