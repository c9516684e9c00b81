/*
 * Brings key paths to one form before they are looked up or stored.
 */
#include "Platform.Registro.Chave.h"

namespace platform {

std::optional<std::string> NormalizaChave(std::string_view key) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  // Outer backslashes are gone by now, so "\A\" passes as "A".
  if (key.find("\\\\") != std::string_view::npos) return std::nullopt;
  return std::string(key);
}

std::string ChaveInvalida(std::string_view key) { return "Caminho de chave inválido: \"" + std::string(key) + "\""; }

}  // namespace platform
