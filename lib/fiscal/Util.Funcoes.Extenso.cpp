/*
 * Spells an amount below a trillion in Portuguese words, as a plain number or as money in reais or
 * dollars. The value first becomes a digit string of fixed width, which is cut into groups of
 * three; each group is put into words, given its scale and joined to the next. The cutting relies
 * on fixed positions, so the range check must come before the formatting.
 */
#include "fiscal/Util.Funcoes.Extenso.h"

#include <array>
#include <cmath>
#include <string_view>

#include "foundation/Util.Conversao.h"
#include "foundation/Util.Exception.h"

namespace {

constexpr std::array<std::string_view, 10> kUnidades{"",      "um",   "dois", "três", "quatro",
                                                     "cinco", "seis", "sete", "oito", "nove"};
constexpr std::array<std::string_view, 10> kDezenas{"",          "dez",      "vinte",   "trinta",  "quarenta",
                                                    "cinqüenta", "sessenta", "setenta", "oitenta", "noventa"};
constexpr std::array<std::string_view, 10> kDezAVinte{"",       "onze",      "doze",      "treze",   "quatorze",
                                                      "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
constexpr std::array<std::string_view, 10> kCentenas{
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// Each text starts with a blank because it is appended straight after the number words.
struct TPalavrasMoeda {
  std::string_view SemUnidades;  // a whole number of millions or billions
  std::string_view Singular;
  std::string_view Plural;
  std::string_view CentavoSingular;
  std::string_view CentavoPlural;
};

constexpr TPalavrasMoeda kReais{" de reais", " real", " reais", " centavo", " centavos"};
constexpr TPalavrasMoeda kDolares{" de dolares americanos", " dolar americano", " dolares americanos", " cent",
                                  " cents"};

// Three digits (hundreds, tens, units) in words; empty for "000".
std::string Grupo(std::string_view digitos) {
  const int centena = digitos[0] - '0';
  const int dezena = digitos[1] - '0';
  const int unidade = digitos[2] - '0';
  std::string dezenas;
  std::string unidades;
  // 11 to 19 are single words, so the tens stay empty and no inner "e" is added: "115" gives
  // "cento e quinze".
  if (dezena == 1 && unidade != 0) {
    unidades = kDezAVinte[unidade];
  } else {
    dezenas = kDezenas[dezena];
    unidades = kUnidades[unidade];
  }
  const bool temDezenasOuUnidades = !dezenas.empty() || !unidades.empty();
  // Exactly 100 is "cem"; with tens or units after it, it is "cento".
  std::string texto{centena == 1 && !temDezenasOuUnidades ? "cem" : kCentenas[centena]};
  if (!texto.empty() && temDezenasOuUnidades) texto += " e ";
  texto += dezenas;
  if (!dezenas.empty() && !unidades.empty()) texto += " e ";
  return texto + unidades;
}

// A group of zeros stays empty and gets no scale word.
std::string ComEscala(std::string texto, std::string_view singular, std::string_view plural, bool um) {
  if (texto.empty()) return texto;
  return texto + std::string(um ? singular : plural);
}

bool TemE(std::string_view texto) { return texto.find(" e ") != std::string_view::npos; }

// The separator between a larger group and the rest: ", " when either side already has an " e ".
std::string Separador(std::string_view maior, std::string_view resto, bool olhaMaior) {
  if (maior.empty() || resto.empty()) return {};
  return (olhaMaior && TemE(maior)) || TemE(resto) ? ", " : " e ";
}

// The amount with twelve integer digits and two decimals, rounded to the cent.
std::string DozeDigitosEDoisDecimais(double valor) {
  const std::string texto = FloatToFixed(valor, 2, '.');
  // The text may have at most 15 characters, or the unsigned subtraction would wrap; 1234.56
  // becomes "000000001234.56".
  return std::string(15 - texto.size(), '0') + texto;
}

}  // namespace

std::string TFuncoesExtenso::ValorPorExtenso(double pValor, bool pMoeda, int pTipo) const {
  // NaN needs its own test because it compares false with everything; infinity fails the range
  // test.
  if (std::isnan(pValor) || std::fabs(pValor) >= 999'999'999'999.995) {
    throw EConvertError("O valor " + FloatToStr(pValor) +
                        " não pode ser escrito por extenso: deve ser menor que um trilhão");
  }
  // An amount that rounds to no cent at all is zero, whatever its sign.
  const auto texto = DozeDigitosEDoisDecimais(std::fabs(pValor));
  const std::string_view digitos(texto);
  if (digitos == "000000000000.00") return pMoeda ? "" : "zero";
  const std::string sinal = pValor < 0 ? "menos " : "";

  const auto bilhoes = digitos.substr(0, 3);
  const auto milhoes = digitos.substr(3, 3);
  const std::string U = Grupo(digitos.substr(9, 3));
  const std::string T = ComEscala(Grupo(digitos.substr(6, 3)), " mil", " mil", true);
  const std::string M = ComEscala(Grupo(milhoes), " milhão", " milhões", milhoes == "001");
  const std::string B = ComEscala(Grupo(bilhoes), " bilhão", " bilhões", bilhoes == "001");
  // The leading zero makes the two cent digits a group of three: "56" is read as "056".
  const std::string C = Grupo(std::string("0") + std::string(digitos.substr(13, 2)));

  // The last join looks only at the units: 21005 gives "vinte e um mil e cinco", but 1234 gives
  // "um mil, duzentos e trinta e quatro".
  const std::string N =
      B + Separador(B, M + T + U, true) + M + Separador(M, T + U, true) + T + Separador(T, U, false) + U;
  // Plain numbers leave the cents out, so 0.50 gives "zero", without a sign.
  if (!pMoeda) return N.empty() ? "zero" : sinal + N;

  const auto& palavras = pTipo == 0 ? kReais : kDolares;
  std::string resultado;
  // With nothing below the millions the currency takes "de": "um milhão de reais".
  if (T.empty() && U.empty() && !N.empty()) {
    resultado = N + std::string(palavras.SemUnidades);
  } else {
    resultado = N + std::string(digitos.substr(0, 12) == "000000000001" ? palavras.Singular : palavras.Plural);
  }
  if (!C.empty()) {
    const auto centavo = digitos.substr(13, 2) == "01" ? palavras.CentavoSingular : palavras.CentavoPlural;
    // Below one unit the cents stand alone, and the currency name set above is discarded: 0.01
    // gives "um centavo".
    resultado = N.empty() ? C + std::string(centavo) : resultado + " e " + C + std::string(centavo);
  }
  return sinal + resultado;
}
