/*
 * Checks date and time values held as a number of days, with the time of day as the fraction:
 * encoding, decoding, arithmetic and formatting.
 */
#include <gtest/gtest.h>

#include "foundation/Util.DateTime.h"
#include "foundation/Util.Exception.h"

namespace {

// Most parts have a single digit, which lets the format cases tell padded codes from unpadded
// ones, such as 009 from 9.
const TDateTime kSample = EncodeDate(2025, 7, 28) + EncodeTime(14, 5, 7, 9);

TEST(DateTimeTest, CountsDaysFromTheThirtiethOfDecember1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  // 31/12/1899 is day 1, so this is day 2. Dates before day 0 are negative.
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2025, 7, 28), 45866.0);
  EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
  EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
}

TEST(DateTimeTest, DecodesWhatItEncodesToTheMillisecond) {
  // The years up to 1899 give negative numbers, where the fraction must still decode to the same
  // time of day.
  for (int year : {1, 1899, 1900, 2000, 2024, 9999})
    for (int ms : {0, 1, 499, 999}) {
      const TDateParts in{year, 2, 28, 23, 59, 59, ms};
      const TDateParts out = DecodeDateTime(EncodeDateTime(in));
      EXPECT_EQ(std::tie(out.Year, out.Month, out.Day, out.Hour, out.Minute, out.Second, out.MilliSecond),
                std::tie(in.Year, in.Month, in.Day, in.Hour, in.Minute, in.Second, in.MilliSecond))
          << year << " " << ms;
    }
}

TEST(DateTimeTest, RejectsPartsThatMakeNoDateOrTime) {
  EXPECT_THROW(EncodeDate(2025, 2, 29), EConvertError);
  EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
  EXPECT_THROW(EncodeDate(2025, 13, 1), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
}

TEST(DateTimeTest, WeekdaysStartOnSunday) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2025, 7, 27)), 1);   // Sunday
  EXPECT_EQ(DayOfWeek(kSample), 2);                   // Monday
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // Saturday
}

TEST(DateTimeTest, ArithmeticCrossesMidnight) {
  const TDateTime lastSecond = EncodeDate(2025, 7, 28) + EncodeTime(23, 59, 59, 0);
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", IncSecond(lastSecond, 2)), "29/07/2025 00:00:01");
  // Minus 60 * 24 minutes is one whole day back, with the time unchanged.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", IncMinute(lastSecond, -60 * 24)), "27/07/2025 23:59:59");
  EXPECT_EQ(MilliSecondsBetween(IncSecond(lastSecond, 2), lastSecond), 2000);
  EXPECT_EQ(DateOf(lastSecond), EncodeDate(2025, 7, 28));
  // The fraction of a number near 45866 has fewer exact digits than a time encoded alone, so a
  // tiny difference is allowed.
  EXPECT_NEAR(TimeOf(lastSecond), EncodeTime(23, 59, 59, 0), 1e-12);
}

struct FormatCase {
  const char* format;
  const char* expected;
};

TEST(DateTimeTest, FormatsWithTheSystemCodes) {
  // The code mm means the month, but right after hh it means minutes: "hh:mm" gives 14:05. Quoted
  // text is copied as it stands.
  const FormatCase cases[] = {
      {"yyyy-mm-dd hh:nn:ss", "2025-07-28 14:05:07"},
      {"yyyymmdd", "20250728"},
      {"yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\"", "2025-07-28T14:05:07.009Z"},
      {"d/m/yy h:n:s.z", "28/7/25 14:5:7.9"},
      {"hh:mm", "14:05"},
      {"dd 'de' mmmm", "28 de julho"},
      {"ddd dddd mmm", "seg segunda-feira jul"},
      {"ddddd", "28/07/2025"},
      {"c", "28/07/2025 14:05:07"},
      {"tt", "14:05:07"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, kSample), c.expected) << c.format;
}

TEST(DateTimeTest, SeparatorsComeFromTheSettingsGiven) {
  TFormatSettings settings;
  settings.DateSeparator = '-';
  settings.TimeSeparator = '.';
  // The slash and colon in the pattern stand for the configured separators and are not copied
  // literally.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", kSample, settings), "28-07-2025 14.05");
}

}  // namespace
