/*
 * Reads the two kinds of Authorization header and compares secrets. For Basic, the scheme is split
 * off, the rest decoded from base64 and the result cut at a colon; a failure at any step gives an
 * empty optional. Bearer tokens are taken as they stand, without decoding.
 */
#include "Fiscald.Autenticacao.h"

#include <cctype>
#include <cstdint>

namespace {

int ValorBase64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Each character adds six bits and a byte is taken out once eight are waiting. "YTpi" has the
// values 24, 19, 41 and 34: after two characters 12 bits are held, the top eight give 97 ('a') and
// four stay for the next byte, ending in "a:b". Older bits shifted out of acumulado have already
// been used.
std::optional<std::string> DecodificaBase64(std::string_view texto) {
  while (!texto.empty() && texto.back() == '=') texto.remove_suffix(1);
  std::string bytes;
  std::uint32_t acumulado = 0;
  int bits = 0;
  for (const char c : texto) {
    const int valor = ValorBase64(c);
    if (valor < 0) return std::nullopt;
    acumulado = (acumulado << 6) | static_cast<std::uint32_t>(valor);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((acumulado >> bits) & 0xFF);
    }
  }
  if (bits >= 6) return std::nullopt;  // a lone sextet cannot end valid base64
  return bytes;
}

// The credentials after "<scheme> " when the header uses that scheme (compared without case).
std::optional<std::string_view> CredenciaisDoEsquema(std::string_view cabecalho, std::string_view esquema) {
  // Also guarantees that the index esquema.size() exists. The result is a view into cabecalho,
  // whose text must outlive it.
  if (cabecalho.size() <= esquema.size() || cabecalho[esquema.size()] != ' ') return std::nullopt;
  for (std::size_t i = 0; i < esquema.size(); ++i) {
    // tolower is undefined for negative values, hence the casts.
    if (std::tolower(static_cast<unsigned char>(cabecalho[i])) !=
        std::tolower(static_cast<unsigned char>(esquema[i]))) {
      return std::nullopt;
    }
  }
  std::string_view credenciais = cabecalho.substr(esquema.size() + 1);
  while (!credenciais.empty() && credenciais.front() == ' ') credenciais.remove_prefix(1);
  while (!credenciais.empty() && credenciais.back() == ' ') credenciais.remove_suffix(1);
  if (credenciais.empty()) return std::nullopt;
  return credenciais;
}

}  // namespace

std::optional<TAutenticacaoBasica> LeAutenticacaoBasica(std::string_view cabecalho) {
  const auto credenciais = CredenciaisDoEsquema(cabecalho, "Basic");
  if (!credenciais) return std::nullopt;
  const auto decodificado = DecodificaBase64(*credenciais);
  if (!decodificado) return std::nullopt;
  const auto separador = decodificado->find(':');
  if (separador == std::string::npos) return std::nullopt;
  // The first colon separates, so a password may contain more: "ana:x:y" gives "ana" and "x:y".
  return TAutenticacaoBasica{decodificado->substr(0, separador), decodificado->substr(separador + 1)};
}

std::optional<std::string> LeTokenBearer(std::string_view cabecalho) {
  constexpr std::string_view kPrefixo = "Bearer ";
  if (!cabecalho.starts_with(kPrefixo)) return std::nullopt;
  const std::string_view token = cabecalho.substr(kPrefixo.size());
  // A second space after "Bearer" would become part of the token, so it is refused here.
  if (token.empty() || token.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  return std::string(token);
}

bool SegredoConfere(std::string_view recebido, std::string_view configurado) {
  // Also keeps the modulo below from dividing by zero.
  if (configurado.empty()) return false;
  // Different lengths count as a difference from the start; otherwise "abab" would match "ab",
  // whose characters repeat through the modulo.
  unsigned diferenca = recebido.size() == configurado.size() ? 0u : 1u;
  for (std::size_t i = 0; i < recebido.size(); ++i) {
    diferenca |=
        static_cast<unsigned char>(recebido[i]) ^ static_cast<unsigned char>(configurado[i % configurado.size()]);
  }
  return diferenca == 0;
}
