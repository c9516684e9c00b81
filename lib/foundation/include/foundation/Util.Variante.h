#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "foundation/Util.DateTime.h"

// A value of any registered property kind, read and written by name. A date-time is kept apart
// from a plain number so that it prints and compares as a date.
struct TVarDataHora {
  TDateTime Valor = 0;
  bool operator==(const TVarDataHora&) const = default;
};

// Unassigned (std::monostate), Boolean, integer, real, text, date-time or list of texts.
using Variant =
    std::variant<std::monostate, bool, std::int32_t, double, std::string, TVarDataHora, std::vector<std::string>>;

inline bool VarIsEmpty(const Variant& pValor) { return std::holds_alternative<std::monostate>(pValor); }

// The value as text with the process-wide format settings: "" when unassigned, "True"/"False",
// numbers with the settings' decimal separator, a date-time as "dd/mm/yyyy hh:nn:ss" (the date
// alone at midnight), a list of texts joined by ",".
std::string VarToStr(const Variant& pValor);

// Conversions to a property's type; each raises EConvertError when the value does not convert.
std::string VarParaTexto(const Variant& pValor);
std::int32_t VarParaInteiro(const Variant& pValor);
double VarParaReal(const Variant& pValor);
bool VarParaBooleano(const Variant& pValor);
TDateTime VarParaDataHora(const Variant& pValor);
std::vector<std::string> VarParaListaTextos(const Variant& pValor);
