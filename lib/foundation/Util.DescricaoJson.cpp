/*
 * Maps between JSON keys and the fields described in a TClasseJson. A key is the field name
 * without its leading F and with a lower-case first letter, so "FNomeCliente" becomes
 * "nomeCliente". Both lookups return a pointer into Campos, or nullptr when nothing matches.
 */
#include "foundation/Util.DescricaoJson.h"

#include "platform/Platform.Ascii.h"

using platform::AsciiEqualsIgnoreCase;
using platform::AsciiLower;

std::string ChaveJsonDoCampo(std::string_view nomeCampo) {
  std::string chave(nomeCampo);
  if (!chave.empty() && (chave.front() == 'F' || chave.front() == 'f')) chave.erase(0, 1);
  if (!chave.empty()) chave.front() = AsciiLower(chave.front());
  return chave;
}

const TCampoJson* TClasseJson::CampoDaChave(std::string_view chave) const {
  // Keys almost always come exactly as written, so an exact match is looked for first.
  for (const TCampoJson& campo : Campos)
    if (campo.Chave() == chave) return &campo;
  // Runs only after no field matched exactly, so a loose match never hides an exact one further
  // on.
  for (const TCampoJson& campo : Campos) {
    const std::string_view nome = campo.Nome;
    if (!nome.empty() && AsciiLower(nome.front()) == 'f' && AsciiEqualsIgnoreCase(nome.substr(1), chave)) return &campo;
  }
  return nullptr;
}

const TCampoJson* TClasseJson::CampoDaPropriedade(std::string_view propriedade) const {
  for (const TCampoJson& campo : Campos)
    if (AsciiEqualsIgnoreCase(campo.Propriedade, propriedade)) return &campo;
  return nullptr;
}
