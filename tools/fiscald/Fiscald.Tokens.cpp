/*
 * Issues, checks and revokes access tokens held in one map behind one mutex. Emite draws its
 * random strings and reads the clock before it locks, then drops the expired entries and stores
 * the new token under the same lock. That is the only pruning, so an expired entry can stay until
 * the next grant. Valido therefore compares the expiry instant itself.
 */
#include "Fiscald.Tokens.h"

#include <array>
#include <cstdint>
#include <random>

namespace {

constexpr std::size_t kBytesAccessToken = 32;

std::array<std::uint8_t, 16> BytesAleatorios16() {
  static thread_local std::random_device fonte;  // the kernel's generator: fit for secrets
  std::array<std::uint8_t, 16> bytes{};
  // Each draw gives 32 bits, stored low byte first: 0x11223344 fills 44 33 22 11.
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t valor = fonte();
    for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(valor >> (8 * j));
  }
  return bytes;
}

std::string Hexadecimal(const std::uint8_t* bytes, std::size_t quantidade) {
  static constexpr char kDigitos[] = "0123456789abcdef";
  std::string texto;
  texto.reserve(quantidade * 2);
  for (std::size_t i = 0; i < quantidade; ++i) {
    texto += kDigitos[bytes[i] >> 4];
    texto += kDigitos[bytes[i] & 0x0F];
  }
  return texto;
}

std::string NovoAccessToken() {
  std::string texto;
  // Two rounds of 16 bytes give 64 hex digits. The size must stay a multiple of 16: 40 would yield
  // 48 bytes.
  for (std::size_t i = 0; i < kBytesAccessToken; i += 16) {
    const auto bytes = BytesAleatorios16();
    texto += Hexadecimal(bytes.data(), bytes.size());
  }
  return texto;
}

// A random (version 4) UUID in its usual text form.
std::string NovoUuid() {
  auto bytes = BytesAleatorios16();
  // The high nibble becomes the version (0xAB turns into 0x4B), and below the top two bits become
  // the variant 10 (0xFF turns into 0xBF).
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  const std::string hex = Hexadecimal(bytes.data(), bytes.size());
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

}  // namespace

TRepositorioTokens::TRepositorioTokens(const Clock& relogio, int validadeSegundos)
    : vRelogio(relogio), vValidadeSegundos(validadeSegundos) {}

TTokenConcedido TRepositorioTokens::Emite() {
  TTokenConcedido token{NovoAccessToken(), NovoUuid(), vValidadeSegundos};
  const TDateTime agora = vRelogio.Now();
  std::lock_guard lock(vMutex);
  DescartaVencidos(agora);
  vTokens[token.AccessToken] = {token.Jti, IncSecond(agora, vValidadeSegundos)};
  return token;
}

bool TRepositorioTokens::Valido(const std::string& accessToken, const std::string& jti) const {
  const TDateTime agora = vRelogio.Now();
  std::lock_guard lock(vMutex);
  const auto registro = vTokens.find(accessToken);
  if (registro == vTokens.end()) return false;
  if (!jti.empty() && jti != registro->second.Jti) return false;
  return agora <= registro->second.Expira;
}

bool TRepositorioTokens::Revoga(const std::string& accessToken) {
  std::lock_guard lock(vMutex);
  return vTokens.erase(accessToken) > 0;
}

// The caller must hold vMutex. The strict comparison mirrors the <= in Valido, so a token at its
// exact expiry instant is kept.
void TRepositorioTokens::DescartaVencidos(TDateTime agora) {
  std::erase_if(vTokens, [agora](const auto& par) { return agora > par.second.Expira; });
}
