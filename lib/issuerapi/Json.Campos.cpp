/*
 * Links JSON keys to declared fields: "FValorTotal" has the key "valorTotal". Lookups scan in
 * order, ignore ASCII case and return the first match, or null.
 */
#include "Json.Campos.h"

#include <algorithm>

namespace {

// Bytes outside A-Z, including those of accented UTF-8 letters, pass unchanged.
char Minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool MesmoTexto(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Minuscula(x) == Minuscula(y); });
}

}  // namespace

std::string ChaveJsonDoCampo(std::string_view nomeCampo) {
  std::string chave(nomeCampo);
  // Only one leading F goes.
  if (!chave.empty() && (chave.front() == 'F' || chave.front() == 'f')) chave.erase(0, 1);
  if (!chave.empty()) chave.front() = Minuscula(chave.front());
  return chave;
}

const TCampoJson* TClasseJson::CampoDaChave(std::string_view chave) const {
  for (const TCampoJson& campo : Campos) {
    const std::string_view nome = campo.Nome;
    // Names without the leading F are skipped; the result points into Campos.
    if (!nome.empty() && Minuscula(nome.front()) == 'f' && MesmoTexto(nome.substr(1), chave)) return &campo;
  }
  return nullptr;
}

const TCampoJson* TClasseJson::CampoDaPropriedade(std::string_view propriedade) const {
  for (const TCampoJson& campo : Campos)
    if (MesmoTexto(campo.Propriedade, propriedade)) return &campo;
  return nullptr;
}
