#pragma once

#include <optional>
#include <string_view>

#include "foundation/Util.Clock.h"
#include "foundation/Util.DateTime.h"
#include "foundation/Util.FormatSettings.h"

// Reading of dates and times typed by people or carried in files.
//
// A date is two or three numbers joined by the settings' date separator, in the order of the
// settings' short date format (the first of its d, m or y letters decides: day-month-year,
// month-day-year or year-month-day). With two numbers the year is the current one. A year of one
// or two digits is placed within 50 years of the current year ("25" is 2025 in 2025, "93" is
// 1993). A separator may follow a date of three numbers.
// A time is hours, then optionally the time separator and minutes, then optionally the time
// separator and seconds, then optionally the decimal separator (or ".") and the fraction of the
// second. "14" alone is 14:00:00.
// A date and time is a date, then blanks or a "T", then a time; a time alone is also accepted.
// Blanks are allowed before each number and at the end. The current year comes from `clock`.
//
// The Str* forms throw EConvertError naming the text, e.g. "'31/02/2025' não é uma data válida".

std::optional<TDateTime> TryStrToDate(std::string_view text, const TFormatSettings& settings = FormatSettings(),
                                      const Clock& clock = SystemClock());
TDateTime StrToDate(std::string_view text, const TFormatSettings& settings = FormatSettings(),
                    const Clock& clock = SystemClock());

std::optional<TDateTime> TryStrToTime(std::string_view text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToTime(std::string_view text, const TFormatSettings& settings = FormatSettings());

std::optional<TDateTime> TryStrToDateTime(std::string_view text, const TFormatSettings& settings = FormatSettings(),
                                          const Clock& clock = SystemClock());
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings = FormatSettings(),
                        const Clock& clock = SystemClock());
