/*
 * Turns a described object into compact JSON text by walking the field list of its class
 * description. EscreveObjeto and EscreveCampo call each other for nested objects, so the recursion
 * goes as deep as the data, and everything is appended to the one string owned by
 * EscreveObjetoJson. A registered field is never left out: one without content still appears, as
 * an empty text, a null or an empty list.
 */
#include "Json.Escritor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "foundation/Util.Moeda.h"

namespace {

// Printable ASCII without quote or backslash needs no escaping: the common case, written as it
// stands; anything else goes through the library's escaping (which also mends invalid UTF-8).
bool TextoSimples(const std::string& texto) {
  // A byte of 0x80 or more fails whether char is signed (it is negative) or unsigned (it is above
  // 0x7f), so accented UTF-8 text leaves the fast path.
  return std::all_of(texto.begin(), texto.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
}

void EscreveTexto(std::string& saida, const std::string& texto) {
  if (TextoSimples(texto)) {
    saida += '"';
    saida += texto;
    saida += '"';
    return;
  }
  // ensure_ascii is false, so valid UTF-8 is kept as it is; without the replace handler a single
  // bad byte would make dump throw and the whole text would be lost.
  saida += nlohmann::json(texto).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void EscreveObjeto(std::string& saida, const TObjetoJson& objeto);

void EscreveCampo(std::string& saida, const TObjetoJson& objeto, const TCampoJson& campo) {
  switch (campo.Tipo) {
    case TTipoCampo::Texto:
      EscreveTexto(saida, campo.Membro<std::string>(objeto));
      break;
    case TTipoCampo::Inteiro:
      saida += std::to_string(campo.Membro<std::int32_t>(objeto));
      break;
    case TTipoCampo::Booleano:
      saida += campo.Membro<bool>(objeto) ? "true" : "false";
      break;
    case TTipoCampo::Real:
      saida += FormataNumeroJson(campo.Membro<double>(objeto));
      break;
    case TTipoCampo::Moeda:
      saida += FormataNumeroJson(ArredondaMoeda(campo.Membro<double>(objeto)));
      break;
    case TTipoCampo::DataHora:
      EscreveTexto(saida, FormataDataHoraJson(campo.Membro<double>(objeto)));
      break;
    case TTipoCampo::Objeto:
      // A single object is fetched as element 0; a null pointer becomes null, which LeCampo takes
      // back by clearing the field.
      if (const TObjetoJson* filho = campo.Elemento(objeto, 0))
        EscreveObjeto(saida, *filho);
      else
        saida += "null";
      break;
    case TTipoCampo::ListaObjetos: {
      saida += '[';
      const std::size_t quantidade = campo.Quantidade(objeto);
      for (std::size_t i = 0; i < quantidade; ++i) {
        if (i > 0) saida += ',';
        if (const TObjetoJson* elemento = campo.Elemento(objeto, i))
          EscreveObjeto(saida, *elemento);
        else
          saida += "null";
      }
      saida += ']';
      break;
    }
    case TTipoCampo::ListaTextos: {
      saida += '[';
      bool primeiro = true;
      for (const std::string& texto : campo.Membro<std::vector<std::string>>(objeto)) {
        if (!primeiro) saida += ',';
        primeiro = false;
        EscreveTexto(saida, texto);
      }
      saida += ']';
      break;
    }
  }
}

void EscreveObjeto(std::string& saida, const TObjetoJson& objeto) {
  saida += '{';
  bool primeiro = true;
  for (const TCampoJson& campo : objeto.ClasseJson().Campos) {
    if (!primeiro) saida += ',';
    primeiro = false;
    EscreveTexto(saida, campo.Chave());
    saida += ':';
    EscreveCampo(saida, objeto, campo);
  }
  saida += '}';
}

}  // namespace

std::string EscreveObjetoJson(const TObjetoJson& objeto) {
  std::string saida;
  EscreveObjeto(saida, objeto);
  return saida;
}

// to_chars, unlike printf, never takes the decimal separator from the process locale (a Qt
// program switches to the user's locale at start-up).
std::string FormataNumeroJson(double valor) {
  if (!std::isfinite(valor)) return "null";  // JSON has no form for them
  char buffer[64];
  // Fifteen digits drop binary noise: 0.1 + 0.2 gives 0.3, not 0.30000000000000004. Large
  // magnitudes take an exponent (1e15 gives 1e+15), and the longest result stays far below 64
  // characters, so ec needs no test.
  const auto resultado = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::general, 15);
  return std::string(buffer, resultado.ptr);
}

std::string FormataDataHoraJson(TDateTime valor) {
  const TDateParts p = DecodeDateTime(valor);
  char buffer[40];
  // The fixed widths matter to LeDataHoraJson, which finds the parts by position.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                p.Second, p.MilliSecond);
  return buffer;
}
