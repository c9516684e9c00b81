/*
 * Converts a Variant, which may be empty or hold a boolean, integer, real, date-time, text or list
 * of texts, to the one type a caller wants. VarToStr has a text for every kind; the VarPara
 * functions test the kinds they accept and parse text where needed. What they refuse ends in
 * NaoConverte, which throws EConvertError quoting the value. An empty variant reads as empty text
 * but is refused by the other conversions.
 */
#include "foundation/Util.Variante.h"

#include <cmath>
#include <limits>

#include "foundation/Util.Conversao.h"
#include "foundation/Util.DateTimeParse.h"
#include "foundation/Util.Exception.h"
#include "platform/Platform.Ascii.h"

namespace {

// Joins the lambdas' call operators in one overload set, so std::visit picks by the kind held; a
// kind that no lambda accepts stops the compilation.
template <class... F>
struct Visitante : F... {
  using F::operator()...;
};
// Spelled out for compilers without deduction from aggregate initialisation (clang before 17).
template <class... F>
Visitante(F...) -> Visitante<F...>;

// Builds its message with VarToStr, which must therefore accept every kind and never call back
// here. Being noreturn, it lets callers end without a return value.
[[noreturn]] void NaoConverte(const Variant& pValor, const char* pTipo) {
  throw EConvertError("'" + VarToStr(pValor) + "' não pode ser convertido para " + pTipo);
}

std::string JuntaTextos(const std::vector<std::string>& pTextos) {
  std::string texto;
  // Items are not quoted or escaped, so one containing a comma looks like two in the result.
  for (std::size_t i = 0; i < pTextos.size(); ++i) texto += (i > 0 ? "," : "") + pTextos[i];
  return texto;
}

}  // namespace

std::string VarToStr(const Variant& pValor) {
  return std::visit(
      Visitante{[](std::monostate) { return std::string(); },
                [](bool valor) { return std::string(valor ? "True" : "False"); },
                [](std::int32_t valor) { return std::to_string(valor); },
                [](double valor) { return FloatToStr(valor); }, [](const std::string& valor) { return valor; },
                [](const TVarDataHora& valor) { return FormatDateTime("c", valor.Valor); },
                [](const std::vector<std::string>& valor) { return JuntaTextos(valor); }},
      pValor);
}

std::string VarParaTexto(const Variant& pValor) {
  // VarToStr would join a list with commas; here a list is refused instead.
  if (std::holds_alternative<std::vector<std::string>>(pValor)) NaoConverte(pValor, "texto");
  return VarToStr(pValor);
}

std::int32_t VarParaInteiro(const Variant& pValor) {
  double numero = 0;
  if (const auto* inteiro = std::get_if<std::int32_t>(&pValor)) return *inteiro;
  if (const auto* booleano = std::get_if<bool>(&pValor)) return *booleano ? 1 : 0;
  if (const auto* texto = std::get_if<std::string>(&pValor)) {
    // Text must already be a whole number: "2,5" is refused, although the real 2.5 is rounded to
    // 2. "$FF" reads as 255.
    if (const auto lido = TryStrToInt(*texto)) return *lido;
    NaoConverte(pValor, "inteiro");
  }
  if (const auto* real = std::get_if<double>(&pValor))
    numero = *real;
  else if (const auto* data = std::get_if<TVarDataHora>(&pValor))
    numero = data->Valor;
  else
    NaoConverte(pValor, "inteiro");
  // Halves go to the even neighbour, as the platform rounds.
  const double arredondado = std::nearbyint(numero);
  // The range is checked after rounding, so 2147483647.4 still fits while 2147483647.5 rounds up
  // and is refused. NaN passes both comparisons, hence the isfinite test; casting a value out of
  // range would be undefined.
  if (!std::isfinite(arredondado) || arredondado < std::numeric_limits<std::int32_t>::min() ||
      arredondado > std::numeric_limits<std::int32_t>::max())
    NaoConverte(pValor, "inteiro");
  return static_cast<std::int32_t>(arredondado);
}

double VarParaReal(const Variant& pValor) {
  if (const auto* real = std::get_if<double>(&pValor)) return *real;
  if (const auto* inteiro = std::get_if<std::int32_t>(&pValor)) return *inteiro;
  if (const auto* booleano = std::get_if<bool>(&pValor)) return *booleano ? 1 : 0;
  if (const auto* data = std::get_if<TVarDataHora>(&pValor)) return data->Valor;
  // The text is read with the current settings' decimal separator; a date written as text is not
  // tried as a date.
  if (const auto* texto = std::get_if<std::string>(&pValor))
    if (const auto lido = TryStrToFloat(*texto)) return *lido;
  NaoConverte(pValor, "número real");
}

bool VarParaBooleano(const Variant& pValor) {
  if (const auto* booleano = std::get_if<bool>(&pValor)) return *booleano;
  if (const auto* inteiro = std::get_if<std::int32_t>(&pValor)) return *inteiro != 0;
  if (const auto* real = std::get_if<double>(&pValor)) return *real != 0;
  if (const auto* texto = std::get_if<std::string>(&pValor)) {
    // The words are tried before numbers, so "TRUE" gives true, "0" false and "2" true.
    if (platform::AsciiEqualsIgnoreCase(*texto, "true")) return true;
    if (platform::AsciiEqualsIgnoreCase(*texto, "false")) return false;
    if (const auto numero = TryStrToFloat(*texto)) return *numero != 0;
  }
  NaoConverte(pValor, "booleano");
}

TDateTime VarParaDataHora(const Variant& pValor) {
  if (const auto* data = std::get_if<TVarDataHora>(&pValor)) return data->Valor;
  // A number counts as days since 30 December 1899: 1.5 is noon on 31 December 1899.
  if (const auto* real = std::get_if<double>(&pValor)) return *real;
  if (const auto* inteiro = std::get_if<std::int32_t>(&pValor)) return *inteiro;
  if (const auto* texto = std::get_if<std::string>(&pValor))
    if (const auto lido = TryStrToDateTime(*texto)) return *lido;
  NaoConverte(pValor, "data e hora");
}

std::vector<std::string> VarParaListaTextos(const Variant& pValor) {
  // Returns a copy of the list; a single text is refused, not wrapped in a list of one.
  if (const auto* lista = std::get_if<std::vector<std::string>>(&pValor)) return *lista;
  NaoConverte(pValor, "lista de textos");
}
