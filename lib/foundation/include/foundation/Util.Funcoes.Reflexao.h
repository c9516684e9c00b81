#pragma once

#include <memory>
#include <string_view>

#include "foundation/Util.ListaTextos.h"
#include "foundation/Util.DescricaoJson.h"
#include "foundation/Util.Variante.h"

// Shape of a comparison's result: one text line per difference, or one entry per property with
// the old and new values attached.
enum class TModeloLista { mlLog = 0, mlTratar = 1 };
using enum TModeloLista;

// The names of an object's properties, split by kind; both null for no object.
struct TPropriedades {
  std::unique_ptr<TStringList> Simples;  // not class-typed
  std::unique_ptr<TStringList> Classes;  // class-typed (child objects and lists of objects)
};

// Property-by-name work on any registered data object: comparison, deep copy, reading and writing
// one property, listing the properties. The properties of a class are its registered fields
// under their property names, taken in alphabetical order (letter case ignored). A child object
// or a list of objects is class-typed; lists are compared and copied item by item.
class TFuncoesReflexao {
 public:
  // The differences from `pObj1` to `pObj2`; null when they are the same instance, when either
  // is null, when their classes differ, or when nothing differs.
  // mlLog: "<property>: De <old> para <new>", each value cut to its first 200 characters; the
  // lines of a child object come without the owner's name.
  // mlTratar: one entry per differing property, named after it, with an attached list holding
  // "<old>=<new>", or for a child object the child's own comparison.
  std::unique_ptr<TStringList> ComparaObjetos(const TObjetoJson* pObj1, const TObjetoJson* pObj2,
                                              TModeloLista pModeloLista) const;

  // A deep copy of the object (children and list items copied too); null for null.
  std::unique_ptr<TObjetoJson> CopiaObjeto(const TObjetoJson* pObj) const;
  // Copies every property of `pObj1` into `pObj2` (children as new deep copies, replacing the
  // target's); nothing when either is null or their classes differ.
  void CopiaObjeto(const TObjetoJson* pObj1, TObjetoJson* pObj2) const;

  // Assigns the value converted to the property's type. Nothing happens for a null object, an
  // unknown or class-typed property, or a value that does not convert.
  void PreenchePropriedade(TObjetoJson* pObjeto, std::string_view pPropertyName, const Variant& pValue) const;
  // The property's value: a date-time property gives a date-time; unassigned for a null object,
  // an unknown name or a class-typed property. A date text that does not parse raises.
  Variant ValorPropriedade(const TObjetoJson* pObjeto, std::string_view pPropertyName) const;

  // The names of the properties that are not class-typed; null for a null object or a class
  // without properties.
  std::unique_ptr<TStringList> RetornaListaPropriedades(const TObjetoJson* pObjeto) const;
  TPropriedades RetornaListaPropriedadesDivididas(const TObjetoJson* pObjeto) const;
};
