/*
 * Builds objects from JSON text: LeObjetoJson parses the text, creates an instance through the
 * class description, and LeObjeto hands the value of every known key to LeCampo, which converts it
 * by field type. LeFilho closes the circle by creating and filling nested objects. The conversions
 * are lenient about form (a number may arrive as text) but not about content: the first value that
 * does not fit raises EConvertError and ends the whole read, and the object under construction is
 * freed.
 */
#include "Json.Leitor.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "Json.Documento.h"
#include "Json.Escritor.h"
#include "Json.Segredos.h"
#include "foundation/Util.Exception.h"
#include "foundation/Util.Moeda.h"

namespace {

using Json = TDocumentoJson;

std::string TextoDoValor(const Json& valor) { return valor.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Objects and arrays are named, not copied, into the message.
[[noreturn]] void FalhaConversao(const TCampoJson& campo, const Json& valor, std::string_view esperado) {
  const std::string texto = valor.is_string()   ? valor.get<std::string>()
                            : valor.is_object() ? std::string("{...}")
                            : valor.is_array()  ? std::string("[...]")
                                                : TextoDoValor(valor);
  // The received text passes through TextoRecebidoParaLog because the message may end up in a log;
  // the field is named by campo.Nome, not by its JSON key.
  throw EConvertError("'" + TextoRecebidoParaLog(texto) + "' is not a valid " + std::string(esperado) + " value for " +
                      campo.Nome);
}

std::string LeTexto(const TCampoJson& campo, const Json& valor) {
  if (valor.is_string()) return valor.get<std::string>();
  // Integers are dumped digit for digit, so a long number sent without quotes does not lose digits
  // in a double; fractions follow the writer's format, so 12.50 becomes "12.5". Null is refused
  // here, which matters for the elements of a text list.
  if (valor.is_number_integer()) return TextoDoValor(valor);
  if (valor.is_number_float()) return FormataNumeroJson(valor.get<double>());
  if (valor.is_boolean()) return valor.get<bool>() ? "true" : "false";
  FalhaConversao(campo, valor, "string");
}

// The whole text as one number; "nan" and "inf" are no numbers of an answer.
template <class N>
bool LeNumeroDoTexto(std::string_view texto, N& numero) {
  if (texto.empty()) return false;
  const auto fim = texto.data() + texto.size();
  const auto resultado = std::from_chars(texto.data(), fim, numero);
  // This reads numero even when from_chars failed and left it untouched, so callers must pass an
  // initialised variable.
  if constexpr (std::is_floating_point_v<N>)
    if (!std::isfinite(numero)) return false;
  // Both tests are needed: "12a" converts without error but stops before the end, and "1e400" is
  // consumed whole but reports a range error. Leading blanks and a plus sign are refused too.
  return resultado.ec == std::errc() && resultado.ptr == fim;
}

std::int32_t LeInteiro(const TCampoJson& campo, const Json& valor) {
  double numero = 0;
  if (valor.is_number_integer()) {
    std::int64_t inteiro = 0;
    if (valor.is_number_unsigned()) {
      // Checked before the cast to int64, where a value of 2^63 or more would turn negative and
      // could slip past as another number.
      if (valor.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        FalhaConversao(campo, valor, "integer");
      inteiro = static_cast<std::int64_t>(valor.get<std::uint64_t>());
    } else {
      inteiro = valor.get<std::int64_t>();
    }
    numero = static_cast<double>(inteiro);
  } else if (valor.is_number_float()) {
    numero = valor.get<double>();
  } else if (valor.is_string()) {
    std::int64_t inteiro = 0;
    if (!LeNumeroDoTexto(valor.get_ref<const std::string&>(), inteiro)) FalhaConversao(campo, valor, "integer");
    numero = static_cast<double>(inteiro);
  } else {
    FalhaConversao(campo, valor, "integer");
  }
  // The common check for all three sources: 3.0 is accepted as 3, while 3.5 and 2147483648 are
  // refused. The text "3.0" has already failed above, since the integer parse stops at the point.
  // Rounding of big int64 values in the double is harmless, as they lie far outside the range.
  if (numero != std::trunc(numero) || numero < std::numeric_limits<std::int32_t>::min() ||
      numero > std::numeric_limits<std::int32_t>::max())
    FalhaConversao(campo, valor, "integer");
  return static_cast<std::int32_t>(numero);
}

double LeReal(const TCampoJson& campo, const Json& valor) {
  if (valor.is_number()) return valor.get<double>();
  double numero = 0;
  if (valor.is_string() && LeNumeroDoTexto(valor.get_ref<const std::string&>(), numero)) return numero;
  FalhaConversao(campo, valor, "floating point");
}

bool LeBooleano(const TCampoJson& campo, const Json& valor) {
  if (valor.is_boolean()) return valor.get<bool>();
  if (valor.is_number()) return valor.get<double>() != 0;
  // A bad text raises TextoParaBooleano's own message, which does not name the field.
  if (valor.is_string()) return TextoParaBooleano(valor.get_ref<const std::string&>());
  FalhaConversao(campo, valor, "boolean");
}

TDateTime LeDataHora(const TCampoJson& campo, const Json& valor) {
  if (valor.is_number()) return valor.get<double>();
  if (valor.is_string()) {
    const auto& texto = valor.get_ref<const std::string&>();
    // An empty text means no date and gives 0.0 instead of an error; a number is taken directly as
    // the stored date value.
    return texto.empty() ? 0.0 : LeDataHoraJson(texto);
  }
  FalhaConversao(campo, valor, "date and time");
}

void LeObjeto(TObjetoJson& destino, const Json& objeto);

std::unique_ptr<TObjetoJson> LeFilho(const TCampoJson& campo, const Json& valor) {
  if (!valor.is_object()) FalhaConversao(campo, valor, "object");
  const TClasseJson& classe = campo.Filho();
  std::unique_ptr<TObjetoJson> filho = classe.Cria();
  // Filled before it is handed over, so a failure inside the child never leaves a half-read object
  // in the parent.
  LeObjeto(*filho, valor);
  return filho;
}

void LeCampo(TObjetoJson& destino, const TCampoJson& campo, const Json& valor) {
  if (valor.is_null()) {
    campo.Limpa(destino);
    return;
  }
  const bool ehLista = campo.Tipo == TTipoCampo::ListaObjetos || campo.Tipo == TTipoCampo::ListaTextos;
  // Settles the array question once for all types, so the cases below can iterate over the value
  // or convert it as a single one without testing again.
  if (valor.is_array() != ehLista) FalhaConversao(campo, valor, ehLista ? "array" : "non-array");
  switch (campo.Tipo) {
    case TTipoCampo::Texto:
      campo.Membro<std::string>(destino) = LeTexto(campo, valor);
      break;
    case TTipoCampo::Inteiro:
      campo.Membro<std::int32_t>(destino) = LeInteiro(campo, valor);
      break;
    case TTipoCampo::Booleano:
      campo.Membro<bool>(destino) = LeBooleano(campo, valor);
      break;
    case TTipoCampo::Real:
      campo.Membro<double>(destino) = LeReal(campo, valor);
      break;
    case TTipoCampo::Moeda:
      campo.Membro<double>(destino) = ArredondaMoeda(LeReal(campo, valor));
      break;
    case TTipoCampo::DataHora:
      campo.Membro<double>(destino) = LeDataHora(campo, valor);
      break;
    case TTipoCampo::Objeto:
      campo.Coloca(destino, LeFilho(campo, valor));
      break;
    case TTipoCampo::ListaObjetos:
      // Coloca is called once per element, so what the list held, from a constructor or an earlier
      // read, has to go first.
      campo.Limpa(destino);
      for (const Json& elemento : valor) campo.Coloca(destino, LeFilho(campo, elemento));
      break;
    case TTipoCampo::ListaTextos: {
      // Collected aside and moved in at the end, so a bad element leaves the former list
      // unchanged.
      std::vector<std::string> textos;
      for (const Json& elemento : valor) textos.push_back(LeTexto(campo, elemento));
      campo.Membro<std::vector<std::string>>(destino) = std::move(textos);
      break;
    }
  }
}

void LeObjeto(TObjetoJson& destino, const Json& objeto) {
  const TClasseJson& classe = destino.ClasseJson();
  // Driven by the keys of the text: a key without a field is skipped, and a field without a key
  // keeps the value its constructor gave it.
  for (const auto& [chave, valor] : objeto.items())
    if (const TCampoJson* campo = classe.CampoDaChave(chave)) LeCampo(destino, *campo, valor);
}

int LeDigitos(std::string_view texto, std::size_t inicio, std::size_t quantidade) {
  // The -1 marks "no number" and is also the answer for a text that is too short, which lets
  // LeDataHoraJson call this before checking the length. For "07" the value goes from -1 to 0 to
  // 7.
  int numero = -1;
  if (inicio + quantidade > texto.size()) return -1;
  for (std::size_t i = inicio; i < inicio + quantidade; ++i) {
    if (texto[i] < '0' || texto[i] > '9') return -1;
    numero = (numero < 0 ? 0 : numero * 10) + (texto[i] - '0');
  }
  return numero;
}

}  // namespace

std::unique_ptr<TObjetoJson> LeObjetoJson(const TClasseJson& classe, std::string_view texto) {
  const Json documento = LeDocumentoJson(texto);
  if (documento.is_discarded() || !documento.is_object()) throw Exception("The input value is not a valid Object");
  std::unique_ptr<TObjetoJson> objeto = classe.Cria();
  LeObjeto(*objeto, documento);
  return objeto;
}

bool TextoParaBooleano(std::string_view texto) {
  auto igual = [&](std::string_view palavra) {
    if (texto.size() != palavra.size()) return false;
    for (std::size_t i = 0; i < texto.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(texto[i])) != palavra[i]) return false;
    return true;
  };
  if (igual("true")) return true;
  if (igual("false")) return false;
  double numero = 0;
  if (LeNumeroDoTexto(texto, numero)) return numero != 0;
  throw EConvertError("'" + TextoRecebidoParaLog(texto) + "' is not a valid boolean value");
}

TDateTime LeDataHoraJson(std::string_view texto) {
  // yyyy-mm-ddThh:nn:ss, then optionally .z to .zzz, then optionally Z
  const int ano = LeDigitos(texto, 0, 4), mes = LeDigitos(texto, 5, 2), dia = LeDigitos(texto, 8, 2);
  const int hora = LeDigitos(texto, 11, 2), minuto = LeDigitos(texto, 14, 2), segundo = LeDigitos(texto, 17, 2);
  // The length test comes first because the indexing after it relies on at least 19 characters.
  bool valido = texto.size() >= 19 && texto[4] == '-' && texto[7] == '-' && (texto[10] == 'T' || texto[10] == ' ') &&
                texto[13] == ':' && texto[16] == ':' && ano >= 0 && mes >= 0 && dia >= 0 && hora >= 0 && minuto >= 0 &&
                segundo >= 0;
  int milissegundo = 0;
  std::size_t pos = 19;
  if (valido && pos < texto.size() && texto[pos] == '.') {
    std::size_t digitos = 0;
    for (++pos; pos < texto.size() && texto[pos] >= '0' && texto[pos] <= '9'; ++pos, ++digitos)
      if (digitos < 3) milissegundo = milissegundo * 10 + (texto[pos] - '0');
    // Scales a short fraction to milliseconds: ".5" reads 5, then 50, then 500. Digits after the
    // third are consumed but dropped, so ".123456" gives 123, and a point without digits is
    // invalid.
    for (std::size_t d = digitos; d < 3; ++d) milissegundo *= 10;
    valido = digitos > 0;
  }
  if (valido && pos < texto.size() && texto[pos] == 'Z') ++pos;
  // Anything left over makes the text invalid, including an offset such as "+03:00".
  valido =
      valido && pos == texto.size() && IsValidDate(ano, mes, dia) && IsValidTime(hora, minuto, segundo, milissegundo);
  if (!valido) throw EConvertError("'" + TextoRecebidoParaLog(texto) + "' is not a valid date and time");
  return EncodeDateTime({ano, mes, dia, hora, minuto, segundo, milissegundo});
}
