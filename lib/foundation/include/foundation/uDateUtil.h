#pragma once

#include <string>
#include <string_view>

#include "foundation/Util.Clock.h"
#include "foundation/Util.DateTime.h"

// Dates and times given as text: parsing with an explicit format, completion of a partly typed
// date, validation with Portuguese messages, month names and differences.
//
// Today and the current year (for a date typed without year or with two digits) come from the
// `pRelogio` argument, the machine's clock unless a test passes its own. The validators read
// with the process-wide format settings and throw Exception with the message for the operator;
// they never return false.
class TDateUtil {
 public:
  TDateUtil() = delete;

  // Reads `pData` ("2025-07-28 14:30:05" with "-", ":", "YYYY-MM-DD", "HH:MM:SS") with the
  // Brazilian settings changed by the non-empty arguments (a '\0' separator keeps the default).
  // Throws EConvertError when the text does not convert.
  static TDateTime StrToDateFormat(std::string_view pData, char pSeparadorData, char pSeparadorHora,
                                   std::string_view pFormatoData, std::string_view pFormatoHora,
                                   const Clock& pRelogio = SystemClock());

  // "dd/mm/yyyy" from the day, month and year at their fixed places in `vfData`, the missing ones
  // taken from the default date; empty when that is no date.
  static std::string MontaData(std::string_view vfData, TDateTime vfDataPadrao);
  static std::string MontaData(std::string_view vfData, const Clock& pRelogio = SystemClock());

  static bool ValidaData(std::string_view pData, std::string_view pDescData, const Clock& pRelogio = SystemClock());
  // `pDataAtiva` "Ini" or "Fim" names the field being edited and asks for the order check.
  static bool ValidaPeriodo(std::string_view pDataIni, std::string_view pDataFim, std::string_view pDescDataIni,
                            std::string_view pDescDataFim, std::string_view pDataAtiva, bool pPermiteIgual,
                            const Clock& pRelogio = SystemClock());
  // An empty time is accepted.
  static bool ValidaHora(std::string_view pHora, std::string_view pDescHora);
  static bool ValidaHorario(std::string_view pHoraIni, std::string_view pHoraFim, std::string_view pDescHoraIni,
                            std::string_view pDescHoraFim, std::string_view pHoraAtiva, bool pPermiteIgual);

  // 1 "Janeiro" to 12 "Dezembro"; empty for any other number.
  static std::string RetornaNomeMes(int pNumMes);
  // Whole days between the two moments, in either order.
  static int RetornaDiferencaEmDias(TDateTime pDataIni, TDateTime pDataFim);
  // (DataHora1 - DataHora2) in minutes, rounded half to even.
  static int DiferencaEmMinutos(TDateTime DataHora1, TDateTime DataHora2);
};
