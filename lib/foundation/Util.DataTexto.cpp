/*
 * Reads and writes date-times as year-first text; an empty text reads as 0, day zero of TDateTime.
 */
#include "foundation/Util.DataTexto.h"

#include "foundation/uDateUtil.h"

TDateTime LeDataTexto(std::string_view pTexto) {
  if (pTexto.empty()) return 0;
  return TDateUtil::StrToDateFormat(pTexto, '-', ':', "YYYY-MM-DD", "HH:MM:SS");
}

std::string FormataDataTexto(TDateTime pValor) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", pValor); }
