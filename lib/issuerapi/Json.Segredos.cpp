/*
 * Makes received text fit to be quoted in logs and error messages. OcultaSegredosJson scans the
 * raw characters in one pass, copying everything except the values that follow a secret key, and
 * TextoRecebidoParaLog then shortens the result and escapes its control characters. No JSON tree
 * is built, so input that does not parse is handled by the same path.
 */
#include "Json.Segredos.h"

#include <algorithm>
#include <array>

#include "Json.Documento.h"
#include "foundation/Util.Utf8.h"
#include "platform/Platform.Ascii.h"

namespace {

bool ChaveSecreta(std::string_view chave) {
  static constexpr std::array<std::string_view, 9> kSecretas{"access_token",     "refresh_token", "id_token",
                                                             "client_secret",    "password",      "senha",
                                                             "confirmacaosenha", "csc",           "segredo"};
  // The whole key must match, in any letter case, so "confirmacaoSenha" is caught by its
  // lower-case entry.
  return std::any_of(kSecretas.begin(), kSecretas.end(),
                     [&](std::string_view secreta) { return platform::AsciiEqualsIgnoreCase(secreta, chave); });
}

bool Branco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Index just past the value that starts at `inicio`: a string, an object or array (counted
// without recursion) or a bare word.
std::size_t FimDoValor(std::string_view texto, std::size_t inicio) {
  if (texto[inicio] == '"') return FimDaStringJson(texto, inicio);
  if (texto[inicio] == '{' || texto[inicio] == '[') {
    std::size_t profundidade = 0;
    for (std::size_t i = inicio; i < texto.size();) {
      const char c = texto[i];
      // Strings are skipped whole, so a bracket inside one does not disturb the count.
      if (c == '"') {
        i = FimDaStringJson(texto, i);
        continue;
      }
      if (c == '{' || c == '[') ++profundidade;
      // One counter serves both kinds of bracket: {"a":[1]} goes 1, 2, 1, 0. If it never returns
      // to 0 the value runs to the end of the text, and all of that is masked.
      if ((c == '}' || c == ']') && --profundidade == 0) return i + 1;
      ++i;
    }
    return texto.size();
  }
  std::size_t i = inicio;
  while (i < texto.size() && !Branco(texto[i]) && texto[i] != ',' && texto[i] != '}' && texto[i] != ']') ++i;
  return i;
}

std::size_t PulaBrancos(std::string_view texto, std::size_t i) {
  while (i < texto.size() && Branco(texto[i])) ++i;
  return i;
}

// The text cut at a character boundary, with a marker of what was left out.
std::string Corta(std::string_view texto) {
  if (texto.size() <= kTamanhoMaximoCitacao) return std::string(texto);
  // Steps back over UTF-8 continuation bytes. With 5000 bytes and a two-byte character at 4095 and
  // 4096, the cut falls at 4095 and the marker says 905.
  std::size_t fim = kTamanhoMaximoCitacao;
  while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) --fim;
  return std::string(texto.substr(0, fim)) + " [... " + std::to_string(texto.size() - fim) + " bytes omitidos]";
}

std::string EscapaControles(std::string_view texto, bool pMantemQuebras) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string saida;
  saida.reserve(texto.size());
  const std::u32string caracteres = DecodeUtf8(texto);
  for (const char32_t c : caracteres) {
    const bool quebra = pMantemQuebras && (c == U'\n' || c == U'\t');
    if ((c < 0x20 || c == 0x7F) && !quebra) {
      saida += "\\x";
      saida += kHex[c >> 4];
      saida += kHex[c & 0x0F];
    } else {
      AppendUtf8(saida, c);
    }
  }
  return saida;
}

}  // namespace

std::string OcultaSegredosJson(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    if (texto[i] != '"') {
      saida += texto[i++];
      continue;
    }
    const std::size_t inicioChave = i;
    i = FimDaStringJson(texto, inicioChave);
    saida.append(texto.substr(inicioChave, i - inicioChave));
    const std::size_t doisPontos = PulaBrancos(texto, i);
    // A string not followed by a colon is a value, already copied.
    if (doisPontos >= texto.size() || texto[doisPontos] != ':') continue;
    if (!ChaveSecreta(texto.substr(inicioChave + 1, i - inicioChave - 2))) continue;
    const std::size_t inicioValor = PulaBrancos(texto, doisPontos + 1);
    // Null stays visible, showing that no secret was sent.
    if (inicioValor >= texto.size() || texto.substr(inicioValor).starts_with("null")) continue;
    saida.append(texto.substr(i, inicioValor - i));
    // Quoted whatever the value was: {"senha": 123} becomes {"senha": "***"}.
    saida += "\"***\"";
    i = FimDoValor(texto, inicioValor);
  }
  return saida;
}

std::string TextoRecebidoParaLog(std::string_view texto, bool pMantemQuebras) {
  // Masking comes first, since a cut could separate a key from its value; cutting before escaping
  // limits the decoding work, but the result can exceed the limit through the marker and the
  // escapes.
  return EscapaControles(Corta(OcultaSegredosJson(texto)), pMantemQuebras);
}
