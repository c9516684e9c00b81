#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Util.FormatSettings.h"

// A date and time of day in local time: days since 30 December 1899 in the integer part, the
// fraction of the day in the fractional part. Token expiry, stored records, the JSON forms and the
// registry all carry this value.
using TDateTime = double;

constexpr double MSecsPerDay = 86'400'000.0;
constexpr double SecsPerDay = 86'400.0;
constexpr double MinsPerDay = 1'440.0;

struct TDateParts {
  int Year = 1899;
  int Month = 12;
  int Day = 30;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int MilliSecond = 0;
};

bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int milliSecond);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Throw EConvertError when the parts do not make a date or a time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int milliSecond);
TDateTime EncodeDateTime(const TDateParts& parts);

// Splits a value, rounding to the nearest millisecond.
TDateParts DecodeDateTime(TDateTime value);

TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
// 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime value);

TDateTime IncMilliSecond(TDateTime value, std::int64_t milliSeconds);
TDateTime IncSecond(TDateTime value, std::int64_t seconds);
TDateTime IncMinute(TDateTime value, std::int64_t minutes);

// Whole milliseconds between two values, rounded the same way as DecodeDateTime.
std::int64_t MilliSecondsBetween(TDateTime later, TDateTime earlier);

// Local time of a point of the system clock, and back.
TDateTime ToDateTime(std::chrono::system_clock::time_point time);
std::chrono::system_clock::time_point ToTimePoint(TDateTime value);

// Writes a value with the format codes of the system: d dd ddd dddd ddddd, m mm mmm mmmm,
// yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, "/" and ":" as the settings' separators, and text
// between quotes as it stands. An "m" right after an hour code means minutes.
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings = FormatSettings());
