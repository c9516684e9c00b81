#pragma once

#include <string>

#include "issuerapi/Json.Campos.h"

// A number in general format with at most 15 significant digits and "." as decimal separator,
// whatever the process locale: 1 -> "1", 2.5 -> "2.5".
std::string FormataNumeroJson(double valor);

// yyyy-mm-ddThh:nn:ss.zzzZ from the stored value, with no time-zone conversion.
std::string FormataDataHoraJson(TDateTime valor);
