#pragma once

#include <string>
#include <string_view>

#include "foundation/Util.Clock.h"

// Completion of partly typed dates and times, and weekday names. The current date and time come
// from `pRelogio` (the machine's clock unless a test passes its own).
class TFuncoesDatas {
 public:
  // Completes a date typed as day/month/year ("1507" -> "15/07/<this year>", "15/07/93" ->
  // "15/07/1993" with `pAnoBase` 50). A blank day returns the text as it is. Throws Exception
  // "Data inválida." or "Período inválido.\r\n<text>", and EConvertError when the year holds
  // something other than digits.
  std::string CompletaData(std::string_view pData, int pAnoBase, const Clock& pRelogio = SystemClock()) const;

  // Completes a time typed as hours:minutes:seconds with the current minute and second ("14" at
  // 14:35:07 -> "14:35:07"). A blank hour returns the text as it is. Throws Exception
  // "Hora inválida.".
  std::string CompletaHora(std::string_view pHora, const Clock& pRelogio = SystemClock()) const;

  // 0 "Domingo" to 6 "Sábado"; any other number "Indefinido".
  std::string retornaDescricaoDiaSemana(int pDia) const;
};
