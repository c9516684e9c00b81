#pragma once

#include <string_view>

#include "issuerapi/Json.Campos.h"

// "true" or "false" in any letter case, or a number (true unless zero); anything else raises
// "'<text>' is not a valid boolean value".
bool TextoParaBooleano(std::string_view texto);

// Reads yyyy-mm-ddThh:nn:ss[.zzz][Z] as it stands, with no time-zone conversion; raises
// EConvertError on any other text.
TDateTime LeDataHoraJson(std::string_view texto);
