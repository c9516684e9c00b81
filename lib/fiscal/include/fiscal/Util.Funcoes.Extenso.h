#pragma once

#include <string>

// Amounts in words.
class TFuncoesExtenso {
 public:
  // The amount in Brazilian Portuguese words, up to the billions. With `pMoeda` the currency
  // (`pTipo` 0: reais, any other: US dollars) and the cents follow; without it the cents are
  // dropped. 1234.5 -> "um mil, duzentos e trinta e quatro reais e cinqüenta centavos".
  // The amount is first rounded to the cent; without currency an amount below one unit is
  // "zero" rather than an empty text, and one that rounds to no cent is written as 0.
  // A negative amount is written as its absolute value preceded by "menos "; an amount of one
  // trillion or more, or not a number, raises EConvertError.
  std::string ValorPorExtenso(double pValor, bool pMoeda = true, int pTipo = 0) const;
};
