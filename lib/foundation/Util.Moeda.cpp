#include "foundation/Util.Moeda.h"

#include <cmath>

namespace {

constexpr double kEscala = 10'000;

}  // namespace

// The original platform converts a floating-point value to its currency type on the x87 unit:
// the value times 10,000 in extended precision, then rounded to an integer in the default mode
// (to nearest, a half to even). The extended product keeps the sign of what a double product
// rounds away, so 10.12345 (stored a little above) becomes 10.1235 there, where a plain double
// product would make an exact half of it and go to 10.1234. The exact error of the double
// product (through fma) gives the same answer on every machine, whatever its long double is.
double ArredondaMoeda(double pValor) {
  const double escalado = pValor * kEscala;
  double inteiro = std::nearbyint(escalado);
  if (std::fabs(escalado - inteiro) == 0.5) {
    const double erro = std::fma(pValor, kEscala, -escalado);
    if (erro > 0) inteiro = std::ceil(escalado);
    if (erro < 0) inteiro = std::floor(escalado);
  }
  // A fixed-point zero has no sign.
  if (inteiro == 0) return 0;
  return inteiro / kEscala;
}
