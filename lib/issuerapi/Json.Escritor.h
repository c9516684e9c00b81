#pragma once

#include <string>

#include "issuerapi/Json.Campos.h"

// The JSON text of a data object: one key per registered field in declaration order, nothing
// omitted (empty texts, zeros, [] and null are all written).
std::string EscreveObjetoJson(const TObjetoJson& objeto);

// A number in general format with at most 15 significant digits and "." as decimal separator,
// whatever the process locale: 1 -> "1", 2.5 -> "2.5".
std::string FormataNumeroJson(double valor);

// yyyy-mm-ddThh:nn:ss.zzzZ from the stored value, with no time-zone conversion.
std::string FormataDataHoraJson(TDateTime valor);
