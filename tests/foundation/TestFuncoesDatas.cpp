/*
 * Checks how TFuncoes completes partly typed dates and times and how it names weekdays. The
 * completion calls take a clock as an argument, so a fixed ManualClock decides the parts the user
 * left out and the results do not change with the day of the run. Valid input is compared as text,
 * and invalid input by the type or message of the exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "ManualClock.h"
#include "foundation/Util.Exception.h"
#include "helpers/Util.Funcoes.h"

namespace {

class FuncoesDatas : public ::testing::Test {
 protected:
  const TFuncoes& f_ = TFuncoes::get();
  // Stands at 28/07/2025 14:35:07. Expected values below borrow their missing month, year, minutes
  // or seconds from it, so changing it means recalculating them.
  ManualClock clock_{EncodeDate(2025, 7, 28) + EncodeTime(14, 35, 7, 0)};
};

struct Completion {
  const char* typed;
  const char* expected;
};

TEST_F(FuncoesDatas, CompletaData) {
  // With base 50, a two-digit year below 50 falls in 20xx and one from 50 on in 19xx: 49 gives
  // 2049 and 50 gives 1950. Digits without slashes are split by position, so 1507 is day 15 of
  // month 07. Empty input gives the blank mask, not today's date.
  const Completion cases[] = {
      {"1507", "15/07/2025"},       {"5/", "05/07/2025"},         {"15/07/25", "15/07/2025"},
      {"15/07/93", "15/07/1993"},   {"15/07/49", "15/07/2049"},   {"15/07/50", "15/07/1950"},
      {"15/07/2024", "15/07/2024"}, {"150725", "15/07/2025"},     {"15072024", "15/07/2024"},
      {"15", "15/07/2025"},         {"5", "05/07/2025"},          {"15/03", "15/03/2025"},
      {"15/07/025", "15/07/2025"},  {"15/07/2", "15/07/2002"},    {"", "  /  /    "},
      {"  /  /    ", "  /  /    "}, {"15/07/25  ", "15/07/2025"},
  };
  for (const auto& c : cases) EXPECT_EQ(f_.CompletaData(c.typed, 50, clock_), c.expected) << c.typed;
}

TEST_F(FuncoesDatas, CompletaDataUsesTheBaseYear) {
  // The base moves the century limit: 93 is below 95 and becomes 2093, whereas with base 0 no year
  // is below the limit, so 25 becomes 1925.
  EXPECT_EQ(f_.CompletaData("15/07/93", 95, clock_), "15/07/2093");
  EXPECT_EQ(f_.CompletaData("15/07/25", 0, clock_), "15/07/1925");
}

TEST_F(FuncoesDatas, CompletaDataTakesYearAndMonthFromTheClock) {
  clock_.Set(EncodeDate(2031, 12, 31));
  EXPECT_EQ(f_.CompletaData("5", 50, clock_), "05/12/2031");
  // A three-digit year is completed as well; 031 gives 2031.
  EXPECT_EQ(f_.CompletaData("15/07/031", 50, clock_), "15/07/2031");
}

TEST_F(FuncoesDatas, CompletaDataErrors) {
  // Turns the outcome into one comparable string. EConvertError is caught first and reported by
  // type, so a year that is not a number can be told from the errors reported by message.
  auto message = [&](const char* typed) {
    try {
      f_.CompletaData(typed, 50, clock_);
    } catch (const EConvertError& e) {
      return std::string("EConvertError");
    } catch (const Exception& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message("31/02/2025"), "Data inválida.");
  EXPECT_EQ(message("32"), "Data inválida.");
  EXPECT_EQ(message("15/13"), "Data inválida.");
  // A leading blank leaves one digit of the year past the tenth character.
  EXPECT_EQ(message(" 1/07/2025"), "Período inválido.\r\n 1/07/2025");
  EXPECT_EQ(message("1/07/2025"), "Data inválida.");
  EXPECT_EQ(message("15/07/ab"), "EConvertError");
}

TEST_F(FuncoesDatas, CompletaHora) {
  // A single minute digit is replaced by the clock's minutes, so 9:5 gives 09:35:07 and not 09:05.
  // A lone seconds digit stays as typed, and six digits without colons come back with two trailing
  // blanks, which belong to the expected text.
  const Completion cases[] = {
      {"14", "14:35:07"},  {"1430", "14:30:07"},     {"9:", "09:35:07"},
      {"9", "09:35:07"},   {"14:30", "14:30:07"},    {"14:30:00", "14:30:00"},
      {"9:5", "09:35:07"}, {"14:305", "14:30:5"},    {"143000", "14:30:00  "},
      {"", "  :  "},       {"  :  :  ", "  :  :  "},
  };
  for (const auto& c : cases) EXPECT_EQ(f_.CompletaHora(c.typed, clock_), c.expected) << c.typed;
}

TEST_F(FuncoesDatas, CompletaHoraErrors) {
  for (const char* typed : {"25:00:00", "25", "14:60", "14:30:", "ab", "9:5:"}) {
    try {
      f_.CompletaHora(typed, clock_);
      // Reached only when no exception was thrown; without it, accepted bad input would pass
      // unnoticed.
      ADD_FAILURE() << typed;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Hora inválida.") << typed;
      // Compares the reported class name, so a more specific exception type with the same message
      // would fail.
      EXPECT_EQ(e.ClassName(), "Exception");
    }
  }
}

TEST_F(FuncoesDatas, RetornaDescricaoDiaSemana) {
  const char* names[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
  for (int day = 0; day <= 6; ++day) EXPECT_EQ(f_.retornaDescricaoDiaSemana(day), names[day]);
  EXPECT_EQ(f_.retornaDescricaoDiaSemana(7), "Indefinido");
  EXPECT_EQ(f_.retornaDescricaoDiaSemana(-1), "Indefinido");
  // Sunday is 0: the platform's weekday of a Sunday, minus one, names it.
  EXPECT_EQ(f_.retornaDescricaoDiaSemana(DayOfWeek(EncodeDate(2025, 7, 27)) - 1), "Domingo");
}

}  // namespace
