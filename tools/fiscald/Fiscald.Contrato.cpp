/*
 * Checks a parsed JSON body against a table of expected keys and kinds and reports the first
 * mismatch as a text with the path of the key. FalhaDeContrato starts the walk at the root;
 * ConfereObjeto goes through the keys of one object and hands each value to ConfereValor, which
 * calls ConfereObjeto again for nested objects. A nullopt means "no breach" in these checks, while
 * in LeCorpoConforme it means "no usable body".
 */
#include "Fiscald.Contrato.h"

#include <regex>

#include "Fiscald.Respostas.h"

namespace {

using Json = nlohmann::json;

// Checks the shape, not the calendar: the month and hour digits are not range-checked. An empty
// text passes, so a date key can be present but unfilled.
bool DataTextoValida(const std::string& texto) {
  static const std::regex kForma(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
  return texto.empty() || std::regex_match(texto, kForma);
}

bool InteiroDe32Bits(const Json& valor) {
  if (!valor.is_number_integer()) return false;
  // Unsigned values are compared before any signed conversion: 18446744073709551615 read as int64
  // would turn into -1 and pass the range test below.
  if (valor.is_number_unsigned()) return valor.get<std::uint64_t>() <= 2147483647u;
  const std::int64_t numero = valor.get<std::int64_t>();
  return numero >= -2147483648LL && numero <= 2147483647LL;
}

std::optional<std::string> ConfereObjeto(const Json& corpo, const TContrato& contrato, bool parcial,
                                         const std::string& prefixo);

// For Objeto and ListaObjetos the contract entry must have Filho set, since it is dereferenced
// without a test. A JSON null fits none of the kinds.
std::optional<std::string> ConfereValor(const Json& valor, const TCampoContrato& campo, const std::string& nome) {
  const auto tipoErrado = [&]() -> std::optional<std::string> { return "valor de tipo inválido: " + nome; };
  switch (campo.Tipo) {
    case TTipoContrato::Texto:
      return valor.is_string() ? std::nullopt : tipoErrado();
    case TTipoContrato::Inteiro:
      return InteiroDe32Bits(valor) ? std::nullopt : tipoErrado();
    case TTipoContrato::Numero:
      return valor.is_number() ? std::nullopt : tipoErrado();
    case TTipoContrato::Booleano:
      return valor.is_boolean() ? std::nullopt : tipoErrado();
    case TTipoContrato::DataTexto:
      if (!valor.is_string()) return tipoErrado();
      if (!DataTextoValida(valor.get<std::string>())) return "data fora da forma AAAA-MM-DD HH:NN:SS: " + nome;
      return std::nullopt;
    case TTipoContrato::ListaTextos:
      if (!valor.is_array()) return tipoErrado();
      for (const Json& item : valor)
        if (!item.is_string()) return tipoErrado();
      return std::nullopt;
    case TTipoContrato::Objeto:
      if (!valor.is_object()) return tipoErrado();
      return ConfereObjeto(valor, *campo.Filho, campo.Parcial, nome + ".");
    case TTipoContrato::ListaObjetos:
      if (!valor.is_array()) return tipoErrado();
      for (std::size_t i = 0; i < valor.size(); ++i) {
        const std::string item = nome + "[" + std::to_string(i) + "]";
        if (!valor[i].is_object()) return "valor de tipo inválido: " + item;
        // The index goes into the prefix, so a key "valor" missing from the third element of
        // "itens" is reported as "chave ausente: itens[2].valor".
        if (auto falha = ConfereObjeto(valor[i], *campo.Filho, campo.Parcial, item + ".")) return falha;
      }
      return std::nullopt;
  }
  return tipoErrado();
}

// Contract keys are checked first, in contract order, and unknown keys afterwards, so a misspelt
// key shows up as the absence of the right one.
std::optional<std::string> ConfereObjeto(const Json& corpo, const TContrato& contrato, bool parcial,
                                         const std::string& prefixo) {
  for (const TCampoContrato& campo : contrato) {
    const auto valor = corpo.find(campo.Chave);
    if (valor == corpo.end()) return "chave ausente: " + prefixo + campo.Chave;
    if (auto falha = ConfereValor(*valor, campo, prefixo + campo.Chave)) return falha;
  }
  // Applies to this level alone; a nested object follows the Parcial of its own contract entry.
  if (parcial) return std::nullopt;
  for (const auto& item : corpo.items()) {
    const bool conhecida = std::any_of(contrato.begin(), contrato.end(),
                                       [&](const TCampoContrato& campo) { return campo.Chave == item.key(); });
    if (!conhecida) return "chave desconhecida: " + prefixo + item.key();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FalhaDeContrato(const nlohmann::json& corpo, const TContrato& contrato, bool parcial) {
  if (!corpo.is_object()) return "o corpo deve ser um objeto JSON";
  return ConfereObjeto(corpo, contrato, parcial, "");
}

std::optional<nlohmann::json> LeCorpoConforme(const httplib::Request& req, httplib::Response& res,
                                              const TContrato& contrato) {
  auto corpo = LeCorpoObjeto(req, res);
  if (!corpo) return std::nullopt;
  if (const auto falha = FalhaDeContrato(*corpo, contrato)) {
    // The breach names a key of the contract, never a value the client sent.
    RespondeErro(res, 400, "invalid_request", "Corpo fora do contrato: " + *falha);
    return std::nullopt;
  }
  return corpo;
}
