#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A list of texts in order, each with an optional attached list that the entry owns. A text of
// the form "name=value" is a name-value pair.
class TStringList {
 public:
  std::size_t Count() const { return vItens.size(); }
  const std::string& Strings(std::size_t pIndice) const { return vItens.at(pIndice).Texto; }
  // The list attached to the entry; null when none.
  const TStringList* Objects(std::size_t pIndice) const { return vItens.at(pIndice).Objeto.get(); }

  void Add(std::string pTexto) { AddObject(std::move(pTexto), nullptr); }
  void AddObject(std::string pTexto, std::unique_ptr<TStringList> pObjeto) {
    vItens.push_back({std::move(pTexto), std::move(pObjeto)});
  }
  // Appends the entries of the other list, with their attached lists.
  void AddStrings(TStringList&& pOutra);

  // The part before the first "=" (the whole text when it has none), and the part after it.
  std::string Names(std::size_t pIndice) const;
  std::string ValueFromIndex(std::size_t pIndice) const;
  // Index of the entry whose text equals `pTexto`; -1 when none.
  int IndexOf(std::string_view pTexto) const;
  // The texts, each followed by "\r\n".
  std::string Text() const;

 private:
  struct TItem {
    std::string Texto;
    std::unique_ptr<TStringList> Objeto;
  };
  std::vector<TItem> vItens;
};
