/*
 * Validates, completes and compares dates and times typed as text. The validators report a refused
 * value with an Exception whose Portuguese message starts with the field's description. The period
 * and time-range validators check each end alone first, then hand both to one shared order check
 * that reads the values through callbacks. A partly typed date is filled in by character position
 * from a default date. No state is kept between calls.
 */
#include "foundation/uDateUtil.h"

#include <cmath>
#include <cstdint>
#include <functional>

#include "foundation/Util.Conversao.h"
#include "foundation/Util.DateTimeParse.h"
#include "foundation/Util.Exception.h"
#include "foundation/Util.Utf8.h"

namespace {

// Text of a date field with only its separators filled in; ValidaData compares against it exactly,
// blanks included, to choose its message.
constexpr std::string_view kDataEmBranco = "  /  /    ";

// First character upper case, the rest lower case.
std::string Capitaliza(std::string_view texto) {
  // The count passed for the rest is one more than what remains, which Copy clamps; "DATA INICIAL"
  // gives "Data inicial".
  return UpperCase(Copy(texto, 1, 1)) + LowerCase(Copy(texto, 2, static_cast<int>(Utf8Length(texto))));
}

// The order check shared by date periods and time ranges; the values are read only when the
// active field asks for the check.
void VerificaOrdem(const std::function<TDateTime()>& inicio, const std::function<TDateTime()>& fim,
                   std::string_view descInicio, std::string_view descFim, std::string_view ativa, bool permiteIgual) {
  // Any value other than "Ini" or "Fim" skips the check, and neither callback runs.
  const bool editandoInicio = ativa == "Ini";
  if (!editandoInicio && ativa != "Fim") return;
  const TDateTime valorInicio = inicio();
  const TDateTime valorFim = fim();
  // Two equal values are out of order only when equality is not permitted.
  const bool foraDeOrdem = permiteIgual ? valorInicio > valorFim : valorInicio >= valorFim;
  if (!foraDeOrdem) return;
  const std::string_view regra = editandoInicio ? (permiteIgual ? " não pode ser maior que " : " deve ser menor que ")
                                                : (permiteIgual ? " não pode ser menor que " : " deve ser maior que ");
  // The message speaks from the field being edited: with "Fim" active and equality permitted, it
  // reads "<descFim> não pode ser menor que <descInicio>.", the second description in lower case.
  const std::string_view campo = editandoInicio ? descInicio : descFim;
  const std::string_view outro = editandoInicio ? descFim : descInicio;
  std::string mensagem(campo);
  mensagem.append(regra).append(LowerCase(outro)).append(".");
  throw Exception(mensagem);
}

}  // namespace

TDateTime TDateUtil::StrToDateFormat(std::string_view pData, char pSeparadorData, char pSeparadorHora,
                                     std::string_view pFormatoData, std::string_view pFormatoHora,
                                     const Clock& pRelogio) {
  TFormatSettings formato;
  if (pSeparadorData != '\0') formato.DateSeparator = pSeparadorData;
  if (pSeparadorHora != '\0') formato.TimeSeparator = pSeparadorHora;
  if (!pFormatoData.empty()) formato.ShortDateFormat = pFormatoData;
  if (!pFormatoHora.empty()) formato.ShortTimeFormat = pFormatoHora;
  return StrToDateTime(pData, formato, pRelogio);
}

// Zero stands for a missing field, so blanks, "00" and text that is no number all take the
// default's part. With a default of 28/07/2025, "05/  /25" keeps day 5, takes month 7 and widens
// 25 to 2025, giving "05/07/2025".
std::string TDateUtil::MontaData(std::string_view vfData, TDateTime vfDataPadrao) {
  // Each field is read as the 16-bit unsigned number that the typed form holds.
  auto campo = [&](int inicio, int tamanho) {
    // The cast wraps negative input: "-1" becomes 65535, not a negative day or month.
    return static_cast<int>(static_cast<std::uint16_t>(StrToIntDef(Trim(Copy(vfData, inicio, tamanho)), 0)));
  };
  const TDateParts padrao = DecodeDateTime(vfDataPadrao);
  const int dia = campo(1, 2) != 0 ? campo(1, 2) : padrao.Day;
  const int mes = campo(4, 2) != 0 ? campo(4, 2) : padrao.Month;
  // Short years are widened after the default is applied: 60 becomes 2060, 61 becomes 1961 and 985
  // becomes 1985.
  int ano = campo(7, 4) != 0 ? campo(7, 4) : padrao.Year;
  if (ano < 100)
    ano += ano <= 60 ? 2000 : 1900;
  else if (ano < 1000)
    ano += 1000;
  const std::string data = IntToStr(dia, 2) + "/" + IntToStr(mes, 2) + "/" + IntToStr(ano, 4);
  // Checked only once assembled, since a typed day may not exist in the default's month: day 31
  // completed with June gives an empty text.
  return TryStrToDate(data) ? data : std::string();
}

std::string TDateUtil::MontaData(std::string_view vfData, const Clock& pRelogio) {
  return MontaData(vfData, pRelogio.Today());
}

bool TDateUtil::ValidaData(std::string_view pData, std::string_view pDescData, const Clock& pRelogio) {
  if (TryStrToDate(pData, FormatSettings(), pRelogio)) return true;
  // Reached only after the parse has failed; it picks the message, not the outcome.
  if (pData == kDataEmBranco) throw Exception(Capitaliza(pDescData) + " não pode ficar em branco.");
  throw Exception(Capitaliza(pDescData) + " inválida.  ");
}

bool TDateUtil::ValidaPeriodo(std::string_view pDataIni, std::string_view pDataFim, std::string_view pDescDataIni,
                              std::string_view pDescDataFim, std::string_view pDataAtiva, bool pPermiteIgual,
                              const Clock& pRelogio) {
  // Both ends must pass before the order check, whose callbacks parse the same texts with the same
  // settings and clock; a bad start date is reported before a bad end date.
  ValidaData(pDataIni, pDescDataIni, pRelogio);
  ValidaData(pDataFim, pDescDataFim, pRelogio);
  VerificaOrdem([&] { return StrToDate(pDataIni, FormatSettings(), pRelogio); },
                [&] { return StrToDate(pDataFim, FormatSettings(), pRelogio); }, pDescDataIni, pDescDataFim, pDataAtiva,
                pPermiteIgual);
  return true;
}

bool TDateUtil::ValidaHora(std::string_view pHora, std::string_view pDescHora) {
  if (pHora.empty() || TryStrToTime(pHora)) return true;
  throw Exception(Capitaliza(pDescHora) + " inválida.  ");
}

bool TDateUtil::ValidaHorario(std::string_view pHoraIni, std::string_view pHoraFim, std::string_view pDescHoraIni,
                              std::string_view pDescHoraFim, std::string_view pHoraAtiva, bool pPermiteIgual) {
  ValidaHora(pHoraIni, pDescHoraIni);
  ValidaHora(pHoraFim, pDescHoraFim);
  VerificaOrdem([&] { return StrToTime(pHoraIni); }, [&] { return StrToTime(pHoraFim); }, pDescHoraIni, pDescHoraFim,
                pHoraAtiva, pPermiteIgual);
  return true;
}

std::string TDateUtil::RetornaNomeMes(int pNumMes) {
  static constexpr const char* nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                          "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
  return pNumMes >= 1 && pNumMes <= 12 ? nomes[pNumMes - 1] : "";
}

int TDateUtil::RetornaDiferencaEmDias(TDateTime pDataIni, TDateTime pDataFim) {
  // Integer division drops the partial day: 36 hours is 129,600,000 ms and counts as 1 day.
  return static_cast<int>(MilliSecondsBetween(pDataIni, pDataFim) / static_cast<std::int64_t>(MSecsPerDay));
}

int TDateUtil::DiferencaEmMinutos(TDateTime DataHora1, TDateTime DataHora2) {
  // Whole milliseconds first, as date-time values carry them, so that a difference of 30 seconds
  // is an exact half; nearbyint then rounds half to even in the default rounding mode.
  const double milliSeconds = std::nearbyint((DataHora1 - DataHora2) * MSecsPerDay);
  // 30 seconds is 0.5 and gives 0, while 90 seconds is 1.5 and gives 2.
  return static_cast<int>(std::nearbyint(milliSeconds / 60'000.0));
}
