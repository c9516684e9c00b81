// Dates and times typed by people or carried in answers: the settings-driven readers under three
// date orders, and the JSON date-time form. A refused text raises or gives no value; anything
// else (a crash, a sanitizer report, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "Json.Leitor.h"
#include "ManualClock.h"
#include "foundation/Util.DateTimeParse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const ManualClock relogio{EncodeDateTime({2025, 7, 28, 14, 3, 9, 0})};
  static const TFormatSettings formatos[] = {
      TFormatSettings{},
      [] {
        TFormatSettings iso;
        iso.DateSeparator = '-';
        iso.ShortDateFormat = "yyyy-mm-dd";
        return iso;
      }(),
      [] {
        TFormatSettings americano;
        americano.ShortDateFormat = "mm/dd/yyyy";
        americano.DecimalSeparator = '.';
        return americano;
      }(),
  };
  const TFormatSettings& formato = formatos[data[0] % std::size(formatos)];
  const std::string_view texto(reinterpret_cast<const char*>(data) + 1, size - 1);
  (void)TryStrToDate(texto, formato, relogio);
  (void)TryStrToTime(texto, formato);
  (void)TryStrToDateTime(texto, formato, relogio);
  try {
    (void)LeDataHoraJson(texto);
  } catch (const std::exception&) {}
  return 0;
}
