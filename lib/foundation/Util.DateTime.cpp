/*
 * Implements date-times held in a double: the whole part counts days from 30/12/1899 and the
 * fraction is the time of day. Split breaks a value into whole days and milliseconds for decoding
 * and arithmetic, and Join puts it back together. On days before day zero the time is subtracted
 * from the negative day number, so -1.25 is 06:00 on 29/12/1899. FormatDateTime decodes the value
 * once and walks the mask, and AppendFormatted and AppendCode call each other when a code stands
 * for another mask from the settings.
 */
#include "foundation/Util.DateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "foundation/Util.Exception.h"
#include "platform/Platform.LocalTime.h"

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that the leap day falls at the end; January and February
  // belong to the year before.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. The adjustment for negative years makes the division
  // round down instead of towards zero.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // March is month 0 here, and the fraction 153/5 reproduces the alternating month lengths: April
  // starts at (153 + 2) / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 1 March of year 0 to 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same eras and March-based years.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The leap days are taken out before dividing by 365; otherwise the last days of an era would
  // land in the wrong year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the following calendar year.
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// Works out to -25569, so 1970-01-01 is day 25569.
constexpr std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // day 0 of TDateTime, in Unix days

// Whole days and milliseconds of the day; the time part counts forward from the day's start
// whatever the sign of the day, as the system's date-time values do.
struct DayAndMs {
  std::int64_t day;
  std::int64_t ms;
};

DayAndMs Split(TDateTime value) {
  double whole = std::trunc(value);
  // The absolute value makes the time count forward on negative days too: -1.25 gives day -1 and
  // 21,600,000 ms.
  auto ms = static_cast<std::int64_t>(std::llround(std::fabs(value - whole) * MSecsPerDay));
  auto day = static_cast<std::int64_t>(whole);
  // Rounding can reach a full day, which would decode as hour 24. 1.9999999999 becomes day 2 with
  // 0 ms.
  if (ms >= static_cast<std::int64_t>(MSecsPerDay)) {
    ms -= static_cast<std::int64_t>(MSecsPerDay);
    day += value < 0 ? -1 : 1;
  }
  return {day, ms};
}

TDateTime Join(std::int64_t day, std::int64_t ms) {
  const double fraction = static_cast<double>(ms) / MSecsPerDay;
  // Mirrors Split: on a negative day the time moves the number further from zero.
  return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table unchecked, so it must be from 1 to 12.
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  // The month is tested before DaysInMonth uses it as an index.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int milliSecond) {
  // Second 60 is refused, so a leap second cannot be encoded.
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && milliSecond >= 0 &&
         milliSecond < 1000;
}

TDateTime EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day))
    throw EConvertError("Data inválida: " + std::to_string(day) + "/" + std::to_string(month) + "/" +
                        std::to_string(year));
  // 01/01/1900 gives 2.
  return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                             kEpochOffset);
}

TDateTime EncodeTime(int hour, int minute, int second, int milliSecond) {
  if (!IsValidTime(hour, minute, second, milliSecond))
    throw EConvertError("Hora inválida: " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                        std::to_string(second) + "." + std::to_string(milliSecond));
  return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + milliSecond) / MSecsPerDay;
}

TDateTime EncodeDateTime(const TDateParts& p) {
  const TDateTime date = EncodeDate(p.Year, p.Month, p.Day);
  const TDateTime time = EncodeTime(p.Hour, p.Minute, p.Second, p.MilliSecond);
  // Adding the time on a day before day zero would decode as a different time.
  return date < 0 ? date - time : date + time;
}

TDateParts DecodeDateTime(TDateTime value) {
  const auto [day, ms] = Split(value);
  TDateParts parts;
  CivilFromDays(day + kEpochOffset, parts.Year, parts.Month, parts.Day);
  parts.Hour = static_cast<int>(ms / 3'600'000);
  parts.Minute = static_cast<int>(ms / 60'000 % 60);
  parts.Second = static_cast<int>(ms / 1000 % 60);
  parts.MilliSecond = static_cast<int>(ms % 1000);
  return parts;
}

TDateTime DateOf(TDateTime value) { return static_cast<double>(Split(value).day); }

// Never negative, even when the value is.
TDateTime TimeOf(TDateTime value) { return static_cast<double>(Split(value).ms) / MSecsPerDay; }

int DayOfWeek(TDateTime value) {
  // Day 0 (30/12/1899) was a Saturday.
  const auto day = Split(value).day;
  // Sunday is 1 and Saturday 7: day 0 gives 6 % 7 + 1 = 7. The second remainder keeps the result
  // positive for days before day zero.
  return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

TDateTime IncMilliSecond(TDateTime value, std::int64_t milliSeconds) {
  const auto [day, ms] = Split(value);
  const auto signedMs = (day < 0 ? -1 : 1) * ms;
  // The sum is done in whole milliseconds, which keeps rounding errors from building up over
  // repeated calls. 2.5 plus 43,200,000 ms totals 259,200,000, which is day 3 exactly.
  const auto total = day * static_cast<std::int64_t>(MSecsPerDay) + signedMs + milliSeconds;
  const auto perDay = static_cast<std::int64_t>(MSecsPerDay);
  const auto newDay = total / perDay;
  return Join(newDay, std::llabs(total % perDay));
}

TDateTime IncSecond(TDateTime value, std::int64_t seconds) { return IncMilliSecond(value, seconds * 1000); }

TDateTime IncMinute(TDateTime value, std::int64_t minutes) { return IncMilliSecond(value, minutes * 60'000); }

std::int64_t MilliSecondsBetween(TDateTime later, TDateTime earlier) {
  // The order of the arguments does not change the result, and rounding absorbs the inexact
  // fraction of the doubles.
  return std::llabs(std::llround((later - earlier) * MSecsPerDay));
}

TDateTime ToDateTime(std::chrono::system_clock::time_point time) {
  const auto since = time.time_since_epoch();
  // Rounding down, not towards zero, keeps the milliseconds between 0 and 999 for times before
  // 1970.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since - seconds).count();
  const std::time_t whole = static_cast<std::time_t>(seconds.count());
  const std::tm local = platform::LocalCalendar(whole);
  // A tm counts years from 1900 and months from 0.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
}

std::chrono::system_clock::time_point ToTimePoint(TDateTime value) {
  const TDateParts p = DecodeDateTime(value);
  std::tm local{};
  local.tm_year = p.Year - 1900;
  local.tm_mon = p.Month - 1;
  local.tm_mday = p.Day;
  local.tm_hour = p.Hour;
  local.tm_min = p.Minute;
  local.tm_sec = p.Second;
  // A negative value leaves it to mktime to decide whether daylight saving time applies at that
  // local time.
  local.tm_isdst = -1;
  // A time_t carries no milliseconds here, so they are added afterwards.
  return std::chrono::system_clock::from_time_t(mktime(&local)) + std::chrono::milliseconds(p.MilliSecond);
}

namespace {

std::string Padded(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

// Counts how often the code repeats from this position. Setting bit 0x20 lowers the letter, so
// "YYYY" and "yyyy" are equal and mixed case still forms one run.
std::size_t RunLength(std::string_view format, std::size_t at, char lowerCode) {
  std::size_t n = 0;
  while (at + n < format.size() && (format[at + n] | 0x20) == lowerCode) ++n;
  return n;
}

// Declared ahead because AppendCode needs it for codes that expand to another mask.
void AppendFormatted(std::string& out, std::string_view format, const TDateParts& p, TDateTime value,
                     const TFormatSettings& settings, int depth);

// Writes the code at position i and moves i past the letters it used. When a run is longer than
// the code allows, the rest is read as a new code on the next turn of the caller's loop.
void AppendCode(std::string& out, std::string_view format, std::size_t& i, const TDateParts& p, TDateTime value,
                const TFormatSettings& s, bool& lastWasHour, int depth) {
  const char code = static_cast<char>(format[i] | 0x20);
  const std::size_t n = RunLength(format, i, code);
  auto take = [&](std::size_t count) { i += count; };
  switch (code) {
    case 'y':
      out += n >= 3 ? Padded(p.Year, 4) : Padded(p.Year % 100, 2);
      take(n);
      lastWasHour = false;
      return;
    case 'm':
      // Right after an hour, one or two letters mean minutes; elsewhere they mean the month.
      // Separators and literal text leave the flag alone, so "hh:mm" gives minutes and "dd/mm"
      // gives the month.
      if (lastWasHour && n <= 2) {
        out += n == 2 ? Padded(p.Minute, 2) : std::to_string(p.Minute);
      } else if (n >= 4) {
        out += s.LongMonthNames[static_cast<std::size_t>(p.Month - 1)];
      } else if (n == 3) {
        out += s.ShortMonthNames[static_cast<std::size_t>(p.Month - 1)];
      } else {
        out += n == 2 ? Padded(p.Month, 2) : std::to_string(p.Month);
      }
      take(n >= 4 ? 4 : n);
      lastWasHour = false;
      return;
    case 'd': {
      // DayOfWeek starts at 1 for Sunday, while the name arrays start at 0.
      const auto weekday = static_cast<std::size_t>(DayOfWeek(value) - 1);
      if (n >= 6) {
        AppendFormatted(out, s.LongDateFormat, p, value, s, depth + 1);
        take(6);
      } else if (n == 5) {
        AppendFormatted(out, s.ShortDateFormat, p, value, s, depth + 1);
        take(5);
      } else if (n == 4) {
        out += s.LongDayNames[weekday];
        take(4);
      } else if (n == 3) {
        out += s.ShortDayNames[weekday];
        take(3);
      } else {
        out += n == 2 ? Padded(p.Day, 2) : std::to_string(p.Day);
        take(n);
      }
      lastWasHour = false;
      return;
    }
    case 'h':
      // At most two letters are taken, so "hhh" writes the hour twice, padded and then plain.
      out += n >= 2 ? Padded(p.Hour, 2) : std::to_string(p.Hour);
      take(n >= 2 ? 2 : 1);
      lastWasHour = true;
      return;
    case 'n':
      out += n >= 2 ? Padded(p.Minute, 2) : std::to_string(p.Minute);
      take(n >= 2 ? 2 : 1);
      lastWasHour = false;
      return;
    case 's':
      out += n >= 2 ? Padded(p.Second, 2) : std::to_string(p.Second);
      take(n >= 2 ? 2 : 1);
      lastWasHour = false;
      return;
    case 'z':
      out += n >= 3 ? Padded(p.MilliSecond, 3) : std::to_string(p.MilliSecond);
      take(n >= 3 ? 3 : 1);
      lastWasHour = false;
      return;
    case 't':
      AppendFormatted(out, n >= 2 ? s.LongTimeFormat : s.ShortTimeFormat, p, value, s, depth + 1);
      take(n >= 2 ? 2 : 1);
      lastWasHour = false;
      return;
    case 'c':
      AppendFormatted(out, s.ShortDateFormat, p, value, s, depth + 1);
      // At exactly midnight only the date is written.
      if (TimeOf(value) != 0) {
        out += ' ';
        AppendFormatted(out, s.LongTimeFormat, p, value, s, depth + 1);
      }
      take(1);
      lastWasHour = false;
      return;
    default:
      out += format[i];
      take(1);
  }
}

void AppendFormatted(std::string& out, std::string_view format, const TDateParts& p, TDateTime value,
                     const TFormatSettings& settings, int depth) {
  if (depth > 2) return;  // a settings format that names itself cannot loop
  // Each nested mask starts with its own flag, so an hour in the outer mask does not affect an "m"
  // inside it.
  bool lastWasHour = false;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '"' || c == '\'') {
      // Quoted text is copied without being read as codes; if the closing quote is missing, it
      // runs to the end of the mask.
      const auto close = format.find(c, i + 1);
      const auto end = close == std::string_view::npos ? format.size() : close;
      out.append(format.substr(i + 1, end - i - 1));
      i = end == format.size() ? end : end + 1;
    } else if (c == '/') {
      out += settings.DateSeparator;
      ++i;
    } else if (c == ':') {
      out += settings.TimeSeparator;
      ++i;
    } else if (std::string_view("ymdhnsztcYMDHNSZTC").find(c) != std::string_view::npos) {
      AppendCode(out, format, i, p, value, settings, lastWasHour, depth);
    } else {
      out += c;
      ++i;
    }
  }
}

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings) {
  std::string out;
  // The value goes along with its decoded parts because the weekday and the midnight test are
  // worked out from it.
  AppendFormatted(out, format, DecodeDateTime(value), value, settings, 0);
  return out;
}
