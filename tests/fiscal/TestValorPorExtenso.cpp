/*
 * Pins the exact Portuguese wording that ValorPorExtenso gives for amounts, with and without
 * currency words. Most tests are tables run through one helper, which compares the full text and
 * prints the inputs on failure. Together they fix the joining words between groups of three
 * digits, the rounding to cents, the sign and the upper limit. All calls go to one shared constant
 * instance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fiscal/Util.Funcoes.Extenso.h"
#include "foundation/Util.Exception.h"

namespace {

const TFuncoesExtenso& Extenso() {
  static const TFuncoesExtenso funcoes;
  return funcoes;
}

// With moeda false the currency words and the cents are left out, and zero is written "zero"
// instead of giving an empty text. In these cases tipo 0 means reais, while 1, 2 and 7 give
// dollars.
struct Caso {
  double valor;
  bool moeda;
  int tipo;
  std::string esperado;
};

// A failure is reported at the line inside this helper, so the printed inputs are what identifies
// the case. EXPECT lets the remaining cases run.
void VerificaTodos(const std::vector<Caso>& casos) {
  for (const auto& caso : casos) {
    EXPECT_EQ(Extenso().ValorPorExtenso(caso.valor, caso.moeda, caso.tipo), caso.esperado)
        << caso.valor << " moeda=" << caso.moeda << " tipo=" << caso.tipo;
  }
}

TEST(ValorPorExtenso, Examples) {
  // The "de" before the currency appears when the thousands and units groups are both zero, as in
  // 1000000 or 2003000000, and stays when cents follow. The last group is joined by "e" in 1100
  // but by a comma in 1101, where the group has an "e" of its own.
  const std::vector<Caso> casos = {
      {0, false, 0, "zero"},
      {0, true, 0, ""},
      {1, true, 0, "um real"},
      {2, true, 0, "dois reais"},
      {1.01, true, 0, "um real e um centavo"},
      {0.01, true, 0, "um centavo"},
      {0.5, true, 0, "cinqüenta centavos"},
      {100, true, 0, "cem reais"},
      {101, true, 0, "cento e um reais"},
      {1000, true, 0, "um mil reais"},
      {1100, true, 0, "um mil e cem reais"},
      {1101, true, 0, "um mil, cento e um reais"},
      {2100, true, 0, "dois mil e cem reais"},
      {21021, true, 0, "vinte e um mil, vinte e um reais"},
      {1500000, true, 0, "um milhão e quinhentos mil reais"},
      {1000000, true, 0, "um milhão de reais"},
      {1000000.5, true, 0, "um milhão de reais e cinqüenta centavos"},
      {3000000, true, 0, "três milhões de reais"},
      {3000000.01, true, 0, "três milhões de reais e um centavo"},
      {2003000000, true, 0, "dois bilhões e três milhões de reais"},
      {1234567.89, true, 0,
       "um milhão, duzentos e trinta e quatro mil, quinhentos e sessenta e sete reais e oitenta e nove centavos"},
      {2.5, true, 1, "dois dolares americanos e cinqüenta cents"},
      {1, true, 1, "um dolar americano"},
      {1.01, true, 7, "um dolar americano e um cent"},
      {0.01, true, 2, "um cent"},
      {4000000000, true, 1, "quatro bilhões de dolares americanos"},
      {1001, false, 0, "um mil e um"},
      {2.5, false, 0, "dois"},
  };
  VerificaTodos(casos);
}

TEST(ValorPorExtenso, WordsOfEveryGroupShape) {
  // After the billions the higher group also affects the separator: 1000000001 joins its final
  // "um" with "e", 21000000001 with a comma. After the thousands it does not, as 120001 shows.
  const std::vector<Caso> casos = {
      {10, false, 0, "dez"},
      {11, false, 0, "onze"},
      {14, false, 0, "quatorze"},
      {19, false, 0, "dezenove"},
      {20, false, 0, "vinte"},
      {55, false, 0, "cinqüenta e cinco"},
      {110, false, 0, "cento e dez"},
      {115, false, 0, "cento e quinze"},
      {200, false, 0, "duzentos"},
      {999, false, 0, "novecentos e noventa e nove"},
      {1000000001, false, 0, "um bilhão e um"},
      {1001000000, false, 0, "um bilhão e um milhão"},
      {2000001000, false, 0, "dois bilhões e um mil"},
      {1000100000, false, 0, "um bilhão e cem mil"},
      {1000101000, false, 0, "um bilhão, cento e um mil"},
      {1021000000, false, 0, "um bilhão, vinte e um milhões"},
      {21000000001, false, 0, "vinte e um bilhões, um"},
      {21000000000, false, 0, "vinte e um bilhões"},
      {999999999999, false, 0,
       "novecentos e noventa e nove bilhões, novecentos e noventa e nove milhões, novecentos e noventa e nove mil, "
       "novecentos e noventa e nove"},
      // Only the units group decides the separator after the thousands.
      {120001, false, 0, "cento e vinte mil e um"},
      {1000001, true, 0, "um milhão e um reais"},
      {2000000.99, true, 0, "dois milhões de reais e noventa e nove centavos"},
      {1.11, true, 0, "um real e onze centavos"},
      {0.1, true, 0, "dez centavos"},
  };
  VerificaTodos(casos);
}

TEST(ValorPorExtenso, RoundsToTheCentBeforeWriting) {
  auto& f = Extenso();
  // Rounding comes before the split into units and cents, so 0.999 carries into a whole real
  // instead of giving a hundred cents.
  EXPECT_EQ(f.ValorPorExtenso(0.999, true, 0), "um real");
  EXPECT_EQ(f.ValorPorExtenso(1.999, true, 0), "dois reais");
  // Rounds to 0.00 and is then treated like an exact zero: empty with currency, "zero" without.
  EXPECT_EQ(f.ValorPorExtenso(0.004, true, 0), "");
  EXPECT_EQ(f.ValorPorExtenso(0.004, false, 0), "zero");
  // Without currency the cents are dropped, not rounded into the units, so half a unit is still
  // zero.
  EXPECT_EQ(f.ValorPorExtenso(0.5, false, 0), "zero");
}

// Half cents go up, as the mask and Round round them, although 0.125 and 2.675 are stored below the half.
TEST(ValorPorExtenso, HalfCentsRoundAwayFromZero) {
  // 1.005 is stored slightly below its decimal value, so multiplying by 100 and rounding would
  // lose the cent. 0.125 tells this rule from half-to-even, which would give twelve cents. The
  // negative case shows that the magnitude is rounded first and then signed.
  const std::vector<Caso> casos = {
      {0.125, true, 0, "treze centavos"},        {2.675, true, 0, "dois reais e sessenta e oito centavos"},
      {1.005, true, 0, "um real e um centavo"},  {0.005, true, 0, "um centavo"},
      {-0.125, true, 0, "menos treze centavos"},
  };
  VerificaTodos(casos);
}

TEST(ValorPorExtenso, DefaultsToReais) { EXPECT_EQ(Extenso().ValorPorExtenso(2), "dois reais"); }

TEST(ValorPorExtenso, NegativeAmountsAreWrittenWithMenos) {
  EXPECT_EQ(Extenso().ValorPorExtenso(-1.5, true, 0), "menos um real e cinqüenta centavos");
  // The sign depends on the rounded amount: -0.001 becomes zero and gets no "menos".
  EXPECT_EQ(Extenso().ValorPorExtenso(-0.001, false, 0), "zero");
}

TEST(ValorPorExtenso, RefusesWhatDoesNotFitTwelveDigits) {
  auto& f = Extenso();
  // 999999999999.996 is below the limit but rounds up to 1e12, so the limit has to hold for the
  // rounded value. NaN compares false with everything, so a plain upper-bound comparison would let
  // it through.
  for (double valor : {1e12, 999999999999.996, -1e12, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(f.ValorPorExtenso(valor, true, 0), EConvertError) << valor;
  }
}

}  // namespace
