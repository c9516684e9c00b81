#include "Json.Documento.h"

#include <charconv>
#include <optional>
#include <string>
#include <system_error>

namespace {

bool IniciaNumero(char c) { return c == '-' || (c >= '0' && c <= '9'); }
bool ParteDeNumero(char c) { return IniciaNumero(c) || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// Too large for a double (a number too small to tell from zero reads as zero).
bool ForaDoAlcanceDeDouble(std::string_view numero) {
  double valor = 0;
  const auto resultado = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
  return resultado.ec == std::errc::result_out_of_range && !TDocumentoJson::accept(numero);
}

// One pass outside strings: the nesting depth is checked, and numbers beyond a double's range are
// quoted. None when the text nests too deep; the same text when nothing needed quoting.
std::optional<std::string> Normaliza(std::string_view texto, bool& alterado) {
  std::string saida;
  std::size_t profundidade = 0;
  std::size_t copiadoAte = 0;
  for (std::size_t i = 0; i < texto.size();) {
    const char c = texto[i];
    if (c == '"') {
      i = FimDaStringJson(texto, i);
    } else if (c == '[' || c == '{') {
      if (++profundidade > kProfundidadeMaximaJson) return std::nullopt;
      ++i;
    } else if (c == ']' || c == '}') {
      if (profundidade > 0) --profundidade;
      ++i;
    } else if (IniciaNumero(c)) {
      std::size_t fim = i;
      while (fim < texto.size() && ParteDeNumero(texto[fim])) ++fim;
      const std::string_view numero = texto.substr(i, fim - i);
      if (ForaDoAlcanceDeDouble(numero)) {
        saida.append(texto.substr(copiadoAte, i - copiadoAte));
        saida += '"';
        saida.append(numero);
        saida += '"';
        copiadoAte = fim;
        alterado = true;
      }
      i = fim;
    } else {
      ++i;
    }
  }
  if (alterado) saida.append(texto.substr(copiadoAte));
  return saida;
}

}  // namespace

std::size_t FimDaStringJson(std::string_view texto, std::size_t inicio) {
  for (std::size_t i = inicio + 1; i < texto.size(); ++i) {
    if (texto[i] == '\\')
      ++i;
    else if (texto[i] == '"')
      return i + 1;
  }
  return texto.size();
}

TDocumentoJson LeDocumentoJson(std::string_view texto) {
  bool alterado = false;
  const std::optional<std::string> normalizado = Normaliza(texto, alterado);
  if (!normalizado) return TDocumentoJson(TDocumentoJson::value_t::discarded);
  return TDocumentoJson::parse(alterado ? std::string_view(*normalizado) : texto, nullptr, false);
}
