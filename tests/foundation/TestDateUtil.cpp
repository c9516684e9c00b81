/*
 * Exercises the static helpers of TDateUtil: parsing with a given format, completing half-typed
 * dates, validating single values and periods, naming months and measuring differences. The
 * validators return true or raise an Exception whose text is meant for the user, so MessageOf
 * turns an outcome into a string that the case tables can compare. Functions that depend on today
 * receive the fixture's clock. Completing a date does not raise for an impossible one but returns
 * an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "ManualClock.h"
#include "foundation/Util.Exception.h"
#include "foundation/uDateUtil.h"

namespace {

class DateUtil : public ::testing::Test {
 protected:
  // Today is 28/07/2025 here, which is where the 28, 07 and 2025 in the completed dates below come
  // from.
  ManualClock clock_{EncodeDate(2025, 7, 28) + EncodeTime(14, 35, 7, 0)};
};

// The message of the Exception (not a conversion error) that `action` raises, or "" when none.
template <class Action>
std::string MessageOf(Action action) {
  try {
    action();
  } catch (const EConvertError& e) {
    // The prefix keeps a conversion error apart from a validation message, so a row expecting a
    // plain message fails if the parser's own error gets through.
    return std::string("EConvertError: ") + e.what();
  } catch (const Exception& e) {
    // Requires exactly this class, not one derived from it. The check is not fatal, so the message
    // is still returned and compared.
    EXPECT_EQ(e.ClassName(), "Exception");
    return e.what();
  }
  return "";
}

TEST_F(DateUtil, StrToDateFormatReadsTheJsonForms) {
  // These calls pass no clock; they give either a complete date with a four-digit year or text
  // that must be refused, so the results do not depend on the day the test runs.
  const TDateTime withTime = TDateUtil::StrToDateFormat("2025-07-28 14:30:05", '-', ':', "YYYY-MM-DD", "HH:MM:SS");
  EXPECT_EQ(withTime, EncodeDate(2025, 7, 28) + EncodeTime(14, 30, 5, 0));
  EXPECT_EQ(TDateUtil::StrToDateFormat("2025-07-28", '-', ':', "YYYY-MM-DD", "HH:MM:SS"), EncodeDate(2025, 7, 28));
  EXPECT_THROW(TDateUtil::StrToDateFormat("28/07/2025", '-', ':', "YYYY-MM-DD", "HH:MM:SS"), EConvertError);
  EXPECT_THROW(TDateUtil::StrToDateFormat("2025-13-01", '-', ':', "YYYY-MM-DD", "HH:MM:SS"), EConvertError);
  // Empty text raises; it does not fall back to today as MontaData does.
  EXPECT_THROW(TDateUtil::StrToDateFormat("", '-', ':', "YYYY-MM-DD", "HH:MM:SS"), EConvertError);
}

TEST_F(DateUtil, StrToDateFormatKeepsDefaultsForEmptyArgumentsAndLeavesProcessSettings) {
  // A copy taken before the calls, so a change made to the process-wide settings would show in the
  // comparisons below.
  const TFormatSettings before = FormatSettings();
  // A null separator or an empty format means "keep the default", so the text is read as
  // day/month/year with a colon in the time.
  EXPECT_EQ(TDateUtil::StrToDateFormat("28/07/2025 14:30", '\0', '\0', "", "", clock_),
            EncodeDate(2025, 7, 28) + EncodeTime(14, 30, 0, 0));
  // All four arguments differ from the defaults here, so any of them written to the process-wide
  // settings would be noticed. The parsed value itself does not matter.
  TDateUtil::StrToDateFormat("2025.07.28 14.30", '.', '.', "yyyy.mm.dd", "hh.nn", clock_);
  EXPECT_EQ(FormatSettings().DateSeparator, before.DateSeparator);
  EXPECT_EQ(FormatSettings().TimeSeparator, before.TimeSeparator);
  EXPECT_EQ(FormatSettings().ShortDateFormat, before.ShortDateFormat);
  EXPECT_EQ(FormatSettings().ShortTimeFormat, before.ShortTimeFormat);
}

TEST_F(DateUtil, MontaDataFillsFromToday) {
  struct Case {
    const char* typed;
    const char* expected;
  };
  // Years 1 to 60 get 2000 added, 61 to 99 get 1900, 100 to 999 get 1000, and 00 means the default
  // year; 60/61, 99/100 and 999/1000 pin the edges. This is not the moving range of StrToDate,
  // which in 2025 would read 61 as 2061. An unpadded "5/3/25" yields no usable field and comes
  // back as today, while a day padded with a blank is read.
  const Case cases[] = {
      {"5/3/25", "28/07/2025"},     {"15/03/61", "15/03/1961"},   {"15/03/60", "15/03/2060"},
      {"15/03/125", "15/03/1125"},  {"15/03/2024", "15/03/2024"}, {"", "28/07/2025"},
      {"15", "15/07/2025"},         {"  /03/    ", "28/03/2025"}, {"15/03/1", "15/03/2001"},
      {"15/03/99", "15/03/1999"},   {"15/03/100", "15/03/1100"},  {"15/03/999", "15/03/1999"},
      {"15/03/1000", "15/03/1000"}, {"15/03/00", "15/03/2025"},   {" 5/03/2025", "05/03/2025"},
      {"31/02/2025", ""},           {"-1/03/2025", ""},           {"15/03/-1", ""},
      {"15/13/2025", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TDateUtil::MontaData(c.typed, clock_), c.expected) << c.typed;
}

TEST_F(DateUtil, MontaDataWithAnExplicitDefault) {
  // Missing fields come from the given date instead of the clock. Completion happens before
  // validation, so "15" becomes a day of February 2020 while "31" has no such day and gives an
  // empty string.
  EXPECT_EQ(TDateUtil::MontaData("15", EncodeDate(2020, 2, 29)), "15/02/2020");
  EXPECT_EQ(TDateUtil::MontaData("31", EncodeDate(2020, 2, 29)), "");
  EXPECT_EQ(TDateUtil::MontaData("  /  /    ", EncodeDate(2020, 2, 29)), "29/02/2020");
}

TEST_F(DateUtil, ValidaDataMessages) {
  EXPECT_TRUE(TDateUtil::ValidaData("28/07/2025", "data de emissão", clock_));
  EXPECT_TRUE(TDateUtil::ValidaData("28/07/25", "data de emissão", clock_));
  const struct {
    const char* date;
    const char* description;
    const char* message;
  } cases[] = {
      {"  /  /    ", "data de emissão", "Data de emissão não pode ficar em branco."},
      {"32/01/2025", "data de emissão", "Data de emissão inválida.  "},
      {"", "data de emissão", "Data de emissão inválida.  "},
      {"  /  /   ", "data de emissão", "Data de emissão inválida.  "},
      {"31/02/2025", "DATA DE EMISSÃO", "Data de emissão inválida.  "},
      {"xx", "ÉPOCA", "Época inválida.  "},
  };
  // MessageOf gives "" when nothing is raised, so these rows also prove that the call raises.
  for (const auto& c : cases)
    EXPECT_EQ(MessageOf([&] { TDateUtil::ValidaData(c.date, c.description, clock_); }), c.message) << c.date;
}

// One row for both the date and the time period tests, which share the same parameters and the
// same way of choosing a message.
struct PeriodCase {
  const char* ini;
  const char* fim;
  // Names the field being edited: "Ini" words the error from the start's side, "Fim" from the
  // end's side.
  const char* ativa;
  bool permiteIgual;
  const char* message;  // "" when the period passes
};

TEST_F(DateUtil, ValidaPeriodo) {
  // The match on "Ini" and "Fim" is case-sensitive, and any other value skips the order check, so
  // a reversed period passes with "ini". Both ends are still validated first, which yields the
  // blank and invalid messages. In an order message the leading description keeps its case ("Data
  // Final") and the second one is lowered ("data final").
  const PeriodCase cases[] = {
      {"10/02/2025", "01/02/2025", "Ini", true, "Data inicial não pode ser maior que data final."},
      {"10/02/2025", "01/02/2025", "Fim", true, "Data Final não pode ser menor que data inicial."},
      {"10/02/2025", "01/02/2025", "Ini", false, "Data inicial deve ser menor que data final."},
      {"10/02/2025", "01/02/2025", "Fim", false, "Data Final deve ser maior que data inicial."},
      {"01/02/2025", "01/02/2025", "Ini", true, ""},
      {"01/02/2025", "01/02/2025", "Fim", true, ""},
      {"01/02/2025", "01/02/2025", "Ini", false, "Data inicial deve ser menor que data final."},
      {"01/02/2025", "01/02/2025", "Fim", false, "Data Final deve ser maior que data inicial."},
      {"01/02/2025", "10/02/2025", "Ini", false, ""},
      {"10/02/2025", "01/02/2025", "", false, ""},
      {"10/02/2025", "01/02/2025", "ini", false, ""},
      {"  /  /    ", "01/02/2025", "Ini", true, "Data inicial não pode ficar em branco."},
      {"01/02/2025", "99/02/2025", "Ini", true, "Data final inválida.  "},
  };
  for (const auto& c : cases) {
    // The inner expectation covers the passing rows, where the call must return true. When it
    // raises, control leaves before that check and the message alone decides.
    EXPECT_EQ(MessageOf([&] {
                EXPECT_TRUE(TDateUtil::ValidaPeriodo(c.ini, c.fim, "Data inicial", "Data Final", c.ativa,
                                                     c.permiteIgual, clock_));
              }),
              c.message)
        << c.ini << " " << c.fim << " " << c.ativa << " " << c.permiteIgual;
  }
}

TEST_F(DateUtil, ValidaHora) {
  // An empty time is accepted as not filled in, but the blank mask "  :  " is an invalid time.
  EXPECT_TRUE(TDateUtil::ValidaHora("", "hora inicial"));
  EXPECT_TRUE(TDateUtil::ValidaHora("14:30", "hora inicial"));
  EXPECT_TRUE(TDateUtil::ValidaHora("14:30:59", "hora inicial"));
  for (const char* typed : {"25:00", "  :  ", "14:60", "abc"})
    EXPECT_EQ(MessageOf([&] { TDateUtil::ValidaHora(typed, "hora inicial"); }), "Hora inicial inválida.  ") << typed;
}

TEST_F(DateUtil, ValidaHorario) {
  // Empty times pass ValidaHora, so they fail only when the order check has to convert them, with
  // the parser's EConvertError. With "Outro" there is no order check and two empty times pass. A
  // wrong time such as 26:00 is caught earlier and gets the validation message.
  const PeriodCase cases[] = {
      {"10:00", "09:00", "Ini", true, "Hora inicial não pode ser maior que hora final."},
      {"10:00", "09:00", "Fim", true, "HORA FINAL não pode ser menor que hora inicial."},
      {"10:00", "10:00", "Ini", false, "Hora inicial deve ser menor que hora final."},
      {"10:00", "10:00", "Fim", false, "HORA FINAL deve ser maior que hora inicial."},
      {"10:00", "10:00", "Ini", true, ""},
      {"09:00", "10:00", "Fim", false, ""},
      {"10:00", "09:00", "Outro", false, ""},
      {"", "", "Outro", false, ""},
      {"", "10:00", "Ini", true, "EConvertError: '' não é uma hora válida"},
      {"10:00", "", "Fim", true, "EConvertError: '' não é uma hora válida"},
      {"10:00", "26:00", "Ini", true, "Hora final inválida.  "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        MessageOf([&] {
          EXPECT_TRUE(TDateUtil::ValidaHorario(c.ini, c.fim, "Hora inicial", "HORA FINAL", c.ativa, c.permiteIgual));
        }),
        c.message)
        << c.ini << " " << c.fim << " " << c.ativa << " " << c.permiteIgual;
  }
}

TEST_F(DateUtil, RetornaNomeMes) {
  const char* names[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                         "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
  for (int month = 1; month <= 12; ++month) EXPECT_EQ(TDateUtil::RetornaNomeMes(month), names[month - 1]);
  // Months outside 1 to 12 give an empty name instead of raising.
  EXPECT_EQ(TDateUtil::RetornaNomeMes(0), "");
  EXPECT_EQ(TDateUtil::RetornaNomeMes(13), "");
  EXPECT_EQ(TDateUtil::RetornaNomeMes(-1), "");
}

TEST_F(DateUtil, Differences) {
  const TDateTime start = EncodeDate(2025, 7, 28) + EncodeTime(10, 0, 0, 0);
  // Counts complete periods of 24 hours and drops the sign: 36 hours are 1 day in either
  // direction, 1439 minutes are 0 and 1440 are 1. Midnights crossed do not count, since 10:00 plus
  // 1439 minutes already falls on the next date.
  EXPECT_EQ(TDateUtil::RetornaDiferencaEmDias(start, IncMinute(start, 36 * 60)), 1);
  EXPECT_EQ(TDateUtil::RetornaDiferencaEmDias(IncMinute(start, 36 * 60), start), 1);
  EXPECT_EQ(TDateUtil::RetornaDiferencaEmDias(start, IncMinute(start, 24 * 60 - 1)), 0);
  EXPECT_EQ(TDateUtil::RetornaDiferencaEmDias(start, IncMinute(start, 24 * 60)), 1);
  EXPECT_EQ(TDateUtil::RetornaDiferencaEmDias(EncodeDate(2024, 1, 1), EncodeDate(2025, 1, 1)), 366);

  const TDateTime ten = EncodeDate(2025, 7, 28) + EncodeTime(10, 0, 0, 0);
  // The result is signed, first argument minus second, unlike the day difference above.
  EXPECT_EQ(TDateUtil::DiferencaEmMinutos(EncodeDate(2025, 7, 28) + EncodeTime(10, 2, 0, 0), ten), 2);
  EXPECT_EQ(TDateUtil::DiferencaEmMinutos(EncodeDate(2025, 7, 28) + EncodeTime(9, 58, 0, 0), ten), -2);
  EXPECT_EQ(TDateUtil::DiferencaEmMinutos(IncSecond(ten, 30), ten), 0);  // half to even
  EXPECT_EQ(TDateUtil::DiferencaEmMinutos(IncSecond(ten, 90), ten), 2);  // half to even
  // 89 seconds are about 1.48 minutes, just under the tie, so they round down to 1.
  EXPECT_EQ(TDateUtil::DiferencaEmMinutos(IncSecond(ten, 89), ten), 1);
  EXPECT_EQ(TDateUtil::DiferencaEmMinutos(IncSecond(ten, -90), ten), -2);
  // Three whole days give 4320 minutes, so the dates take part and not only the times of day.
  EXPECT_EQ(TDateUtil::DiferencaEmMinutos(IncMinute(ten, 3 * 24 * 60), ten), 3 * 24 * 60);
}

}  // namespace
