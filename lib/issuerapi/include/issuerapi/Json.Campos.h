#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/Util.DescricaoJson.h"

// The JSON text of a data object: one key per registered field in declaration order, nothing
// omitted (empty texts, zeros, [] and null are all written).
std::string EscreveObjetoJson(const TObjetoJson& objeto);

// A new instance of the class read from the text; raises on a text that is not a JSON object or
// on a value of the wrong kind.
std::unique_ptr<TObjetoJson> LeObjetoJson(const TClasseJson& classe, std::string_view texto);

// Gives a data class its class description, ToJsonString and FromJsonString; T declares
// `static const TClasseJson& Classe();` built with TDescricaoJson<T>.
template <class T, class Base = TObjetoJson>
class TDadosJson : public Base {
 public:
  const TClasseJson& ClasseJson() const override { return T::Classe(); }

  std::string ToJsonString() const { return EscreveObjetoJson(*this); }

  // Reads a new instance from the text; the caller owns it.
  static std::unique_ptr<T> FromJsonString(std::string_view AJsonString) {
    return std::unique_ptr<T>(static_cast<T*>(LeObjetoJson(T::Classe(), AJsonString).release()));
  }
};
