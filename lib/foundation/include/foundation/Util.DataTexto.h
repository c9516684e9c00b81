#pragma once

#include <string>
#include <string_view>

#include "foundation/Util.DateTime.h"

// A date-time kept as text "YYYY-MM-DD HH:NN:SS" (":" is the settings' time separator) behind a
// date-time property of a data class.

// The empty text reads as the zero date-time; any other text that does not have that form
// raises EConvertError.
TDateTime LeDataTexto(std::string_view pTexto);
std::string FormataDataTexto(TDateTime pValor);
