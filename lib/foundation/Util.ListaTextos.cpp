/*
 * Handles a list of texts that can also be read as "name=value" pairs, split at the first equals
 * sign: "a=b=c" has the name "a" and the value "b=c".
 */
#include "foundation/Util.ListaTextos.h"

void TStringList::AddStrings(TStringList&& pOutra) {
  for (TItem& item : pOutra.vItens) vItens.push_back(std::move(item));
  pOutra.vItens.clear();
}

std::string TStringList::Names(std::size_t pIndice) const {
  const std::string& texto = Strings(pIndice);
  // Without an equals sign find gives npos, and the whole text is the name.
  return texto.substr(0, texto.find('='));
}

std::string TStringList::ValueFromIndex(std::size_t pIndice) const {
  const std::string& texto = Strings(pIndice);
  const std::size_t igual = texto.find('=');
  return igual == std::string::npos ? std::string() : texto.substr(igual + 1);
}

int TStringList::IndexOf(std::string_view pTexto) const {
  for (std::size_t i = 0; i < vItens.size(); ++i)
    if (vItens[i].Texto == pTexto) return static_cast<int>(i);
  return -1;
}

std::string TStringList::Text() const {
  std::string texto;
  // The last line ends with a break too.
  for (const TItem& item : vItens) texto += item.Texto + "\r\n";
  return texto;
}
