/*
 * Checks how text is turned into dates, times and combined values. The field order and separators
 * come from a TFormatSettings passed with the call, and whatever the text omits is filled in from
 * an injected clock. The Try functions answer bad text with an empty optional, while the StrTo
 * functions raise EConvertError quoting that text. The fixture holds the clock and the Brazilian
 * settings; tests needing another format change a copy, and the year tests move the clock first.
 */
#include <gtest/gtest.h>

#include <string>

#include "ManualClock.h"
#include "foundation/Util.DateTimeParse.h"
#include "foundation/Util.Exception.h"

namespace {

class DateTimeParse : public ::testing::Test {
 protected:
  // The date part decides missing years and the century of short ones. The time part is not zero,
  // so a result that picked up the time of day would differ from the plain EncodeDate values
  // expected below.
  ManualClock clock_{EncodeDate(2025, 7, 28) + EncodeTime(14, 35, 7, 0)};
  TFormatSettings br_;  // the Brazilian defaults, whatever the process-wide settings hold
};

TEST_F(DateTimeParse, DatesInDayMonthYearOrder) {
  struct Case {
    const char* text;
    int year, month, day;
  };
  // Years of one or two digits fall in the hundred years that start 50 before the clock's year:
  // 2025 - 50 = 1975, so 75 gives 1975 and 74 gives 2074. Three digits are taken literally, so 125
  // is the year 125. Blanks around a field and a separator after the full date are accepted.
  const Case cases[] = {
      {"28/07/2025", 2025, 7, 28}, {"1/2/2024", 2024, 2, 1},  {" 5/ 3/2025 ", 2025, 3, 5}, {"29/02/2024", 2024, 2, 29},
      {"15/07/25", 2025, 7, 15},   {"15/07/75", 1975, 7, 15}, {"15/07/74", 2074, 7, 15},   {"15/07/76", 1976, 7, 15},
      {"15/07/93", 1993, 7, 15},   {"15/07/5", 2005, 7, 15},  {"15/03", 2025, 3, 15},      {"15/03/2025/", 2025, 3, 15},
      {"15/03/125", 125, 3, 15},   {"01/01/0001", 1, 1, 1},
  };
  for (const auto& c : cases) {
    const auto value = TryStrToDate(c.text, br_, clock_);
    // The fatal form leaves the test here, because dereferencing an empty optional on the next
    // line would be undefined.
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, EncodeDate(c.year, c.month, c.day)) << c.text;
  }
}

TEST_F(DateTimeParse, RefusedDates) {
  // A separator after the month demands a year, so "15/03/" fails although "15/03" passes. A lone
  // day, a year of five digits and anything left over after the date, even a valid time, are
  // refused too.
  for (const char* text : {"", "  /  /    ", "31/02/2025", "29/02/2025", "32/01/2025", "00/01/2025", "15/13/2025", "15",
                           "15-07-2025", "15/03/", "15/07/2025 x", "15/07/2025 10:00", "a5/07/2025", "15/07/12345"})
    EXPECT_FALSE(TryStrToDate(text, br_, clock_).has_value()) << '"' << text << '"';
}

TEST_F(DateTimeParse, ErrorNamesTheText) {
  try {
    StrToDate("31/02/2025", br_, clock_);
    // Reached only when nothing was raised; it also returns from the test, so the later blocks do
    // not run.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'31/02/2025' não é uma data válida");
  }
  try {
    StrToTime("25:00", br_);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'25:00' não é uma hora válida");
  }
  try {
    // Refused because br_ separates dates with a slash; the wording names both date and time,
    // unlike the two messages above.
    StrToDateTime("2025-07-28", br_, clock_);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'2025-07-28' não é uma data e hora válida");
  }
}

TEST_F(DateTimeParse, FieldOrderFollowsTheShortDateFormat) {
  TFormatSettings iso = br_;
  iso.DateSeparator = '-';
  iso.ShortDateFormat = "YYYY-MM-DD";
  // The year is read first because the format starts with it, and a two-digit year there gets the
  // same century rule. With two fields the year is dropped from the order, leaving month then day.
  EXPECT_EQ(StrToDate("2025-07-28", iso, clock_), EncodeDate(2025, 7, 28));
  EXPECT_EQ(StrToDate("25-07-28", iso, clock_), EncodeDate(2025, 7, 28));
  EXPECT_EQ(StrToDate("07-28", iso, clock_), EncodeDate(2025, 7, 28));
  TFormatSettings us = br_;
  us.ShortDateFormat = "mm/dd/yyyy";
  EXPECT_EQ(StrToDate("07/28/2025", us, clock_), EncodeDate(2025, 7, 28));
  EXPECT_EQ(StrToDate("07/28", us, clock_), EncodeDate(2025, 7, 28));
  // 28 is out of range as a month, and the fields are not swapped to rescue the date.
  EXPECT_FALSE(TryStrToDate("28/07/2025", us, clock_).has_value());
}

TEST_F(DateTimeParse, TwoDigitYearsFollowTheCurrentYear) {
  // The hundred-year range moves with the clock: 2090 - 50 = 2040, so 40 stays in 2040 while 39
  // wraps to 2139.
  clock_.Set(EncodeDate(2090, 1, 1));
  EXPECT_EQ(StrToDate("01/01/40", br_, clock_), EncodeDate(2040, 1, 1));
  EXPECT_EQ(StrToDate("01/01/39", br_, clock_), EncodeDate(2139, 1, 1));
  // A day without year is checked against the current year.
  clock_.Set(EncodeDate(2028, 6, 1));
  EXPECT_TRUE(TryStrToDate("29/02", br_, clock_).has_value());
  clock_.Set(EncodeDate(2027, 6, 1));
  EXPECT_FALSE(TryStrToDate("29/02", br_, clock_).has_value());
}

TEST_F(DateTimeParse, Times) {
  struct Case {
    const char* text;
    int hour, minute, second, ms;
  };
  // Missing minutes and seconds count as zero. The fraction of a second accepts a comma or a point
  // and is a decimal fraction, so ",5" is 500 ms and not 5 ms.
  const Case cases[] = {
      {"14:35:07", 14, 35, 7, 0},   {"14:35", 14, 35, 0, 0},        {"14", 14, 0, 0, 0},
      {" 9: 5 ", 9, 5, 0, 0},       {"00:00:00", 0, 0, 0, 0},       {"23:59:59", 23, 59, 59, 0},
      {"14:30:07  ", 14, 30, 7, 0}, {"14:30:05,5", 14, 30, 5, 500}, {"14:30:05.123", 14, 30, 5, 123},
  };
  for (const auto& c : cases) {
    const auto value = TryStrToTime(c.text, br_);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, EncodeTime(c.hour, c.minute, c.second, c.ms)) << c.text;
  }
  // A colon promises another field, so "14:" and "14:30:" fail where "14" and "14:30" pass. 24:00
  // is not accepted as the end of the day.
  for (const char* text : {"", "  :  ", "24:00", "25:00:00", "14:60", "14:30:60", "14:", "14:30:", "14h", "-1:00"})
    EXPECT_FALSE(TryStrToTime(text, br_).has_value()) << '"' << text << '"';
}

TEST_F(DateTimeParse, DateAndTime) {
  TFormatSettings iso = br_;
  iso.DateSeparator = '-';
  iso.ShortDateFormat = "YYYY-MM-DD";
  const TDateTime expected = EncodeDate(2025, 7, 28) + EncodeTime(14, 30, 5, 0);
  EXPECT_EQ(StrToDateTime("2025-07-28 14:30:05", iso, clock_), expected);
  EXPECT_EQ(StrToDateTime("2025-07-28T14:30:05", iso, clock_), expected);
  EXPECT_EQ(StrToDateTime("2025-07-28", iso, clock_), EncodeDate(2025, 7, 28));
  EXPECT_EQ(StrToDateTime("28/07/2025 14:30:05", br_, clock_), expected);
  // With no date in the text the result is the bare time; today's date is not added.
  EXPECT_EQ(StrToDateTime("14:30", br_, clock_), EncodeTime(14, 30, 0, 0));
  // Date and time need a blank or a T between them, and a zone suffix such as Z or -03:00 is
  // refused instead of being ignored.
  for (const char* text : {"2025-07-28 25:00:00", "2025-07-28 14:30:05Z", "2025-07-2814:30", "2025-02-30",
                           "2025-07-28 14:30:05 -03:00", ""})
    EXPECT_FALSE(TryStrToDateTime(text, iso, clock_).has_value()) << text;
}

TEST_F(DateTimeParse, DatesBeforeTheEpochKeepTheirTime) {
  // In the Delphi layout of TDateTime, day zero is 30/12/1899 and the fraction counts away from
  // zero, so this value is -1.25. Adding 0.25 to -1 would give -0.75, which reads as 18:00 on
  // 30/12/1899.
  const TDateTime value = StrToDateTime("29/12/1899 06:00", br_, clock_);
  const TDateParts parts = DecodeDateTime(value);
  EXPECT_EQ(parts.Day, 29);
  EXPECT_EQ(parts.Hour, 6);
}

}  // namespace
