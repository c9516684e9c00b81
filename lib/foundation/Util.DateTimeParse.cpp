/*
 * Turns date, time and date-time text into TDateTime values by walking a Scanner once from left to
 * right. The parsing routines share that scanner, so each one starts where the last stopped, and
 * text counts as valid only if the scan also reaches its end. The Try functions report bad text as
 * nullopt, while their plain counterparts call them and raise EConvertError instead. The clock
 * supplies the current year for dates without one and for two-digit years.
 */
#include "foundation/Util.DateTimeParse.h"

#include <string>

#include "foundation/Util.Exception.h"

namespace {

constexpr int kTwoDigitYearCenturyWindow = 50;

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The first d, m or y in the format decides the order, so "yyyy-mm-dd" is year first. OR-ing 0x20
// folds ASCII capitals to lower case; a format with none of these letters falls back to month
// first.
DateOrder OrderOf(std::string_view shortDateFormat) {
  for (const char c : shortDateFormat) {
    switch (c | 0x20) {
      case 'd':
        return DateOrder::DayMonthYear;
      case 'm':
        return DateOrder::MonthDayYear;
      case 'y':
        return DateOrder::YearMonthDay;
      default:
        break;
    }
  }
  return DateOrder::MonthDayYear;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  std::size_t Position() const { return at_; }
  void MoveTo(std::size_t at) { at_ = at; }

  void SkipBlanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }

  // Blanks are skipped even when the wanted character is absent, so a failed call can still move
  // the position.
  bool Char(char wanted) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == wanted) {
      ++at_;
      return true;
    }
    return false;
  }

  // Decimal digits up to a value of four digits; `digits` tells how many were read.
  bool Number(int& value, int& digits) {
    SkipBlanks();
    const std::size_t start = at_;
    value = 0;
    // The value limit ends the number after four significant digits: "20240115" yields 2024 and
    // leaves "0115" unread. Leading zeros don't count towards the limit but do count in `digits`.
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && value < 1000)
      value = value * 10 + (text_[at_++] - '0');
    digits = static_cast<int>(at_ - start);
    return digits > 0;
  }

  // Digits of a fraction of a second, as milliseconds (further digits are dropped).
  bool Fraction(int& milliSeconds) {
    const std::size_t start = at_;
    milliSeconds = 0;
    int scale = 100;
    // The scale runs 100, 10, 1 and then 0, so ".5" gives 500 and ".1239" gives 123.
    for (; at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; ++at_, scale /= 10)
      milliSeconds += (text_[at_] - '0') * scale;
    return at_ > start;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Needs at least two numbers with the date separator between them. With only two, they are day and
// month in the format's order and the year is the current one. Blanks after the date are consumed,
// which TryStrToDateTime relies on.
std::optional<TDateTime> ScanDate(Scanner& s, const TFormatSettings& settings, const Clock& clock) {
  int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
  if (!(s.Number(n1, l1) && s.Char(settings.DateSeparator) && s.Number(n2, l2))) return std::nullopt;
  const DateOrder order = OrderOf(settings.ShortDateFormat);
  const int currentYear = DecodeDateTime(clock.Now()).Year;
  int year = currentYear, month = 0, day = 0;
  if (s.Char(settings.DateSeparator)) {
    if (!s.Number(n3, l3)) return std::nullopt;
    int yearDigits = l3;
    switch (order) {
      case DateOrder::DayMonthYear:
        day = n1, month = n2, year = n3;
        break;
      case DateOrder::MonthDayYear:
        month = n1, day = n2, year = n3;
        break;
      case DateOrder::YearMonthDay:
        year = n1, month = n2, day = n3, yearDigits = l1;
        break;
    }
    // Years of one or two digits land in the hundred years that start 50 years before the current
    // one. In 2024 the base is 1974: 80 becomes 1980, while 30 first becomes 1930, falls below the
    // base and ends as 2030. The digit count decides, not the value, so "0030" stays year 30.
    if (yearDigits <= 2) {
      const int centuryBase = currentYear - kTwoDigitYearCenturyWindow;
      year += centuryBase / 100 * 100;
      if (year < centuryBase) year += 100;
    }
  } else if (order == DateOrder::DayMonthYear) {
    day = n1, month = n2;
  } else {
    month = n1, day = n2;
  }
  // One extra separator is tolerated after a full three-part date.
  s.Char(settings.DateSeparator);
  s.SkipBlanks();
  if (!IsValidDate(year, month, day)) return std::nullopt;
  return EncodeDate(year, month, day);
}

// Only the hour is required, so "8" means 08:00; but once a separator is read, a number must
// follow it.
std::optional<TDateTime> ScanTime(Scanner& s, const TFormatSettings& settings) {
  int hour = 0, minute = 0, second = 0, milliSecond = 0, digits = 0;
  if (!s.Number(hour, digits)) return std::nullopt;
  if (s.Char(settings.TimeSeparator)) {
    if (!s.Number(minute, digits)) return std::nullopt;
    if (s.Char(settings.TimeSeparator)) {
      if (!s.Number(second, digits)) return std::nullopt;
      // A point is accepted before the fraction even when the settings use another decimal
      // separator.
      if (s.Char(settings.DecimalSeparator) || s.Char('.')) {
        if (!s.Fraction(milliSecond)) return std::nullopt;
      }
    }
  }
  s.SkipBlanks();
  if (!IsValidTime(hour, minute, second, milliSecond)) return std::nullopt;
  return EncodeTime(hour, minute, second, milliSecond);
}

// Being noreturn lets the callers end with this call and no return value.
[[noreturn]] void Fail(std::string_view text, const char* what) {
  throw EConvertError("'" + std::string(text) + "' não é uma " + what + " válida");
}

}  // namespace

std::optional<TDateTime> TryStrToDate(std::string_view text, const TFormatSettings& settings, const Clock& clock) {
  Scanner s(text);
  const auto date = ScanDate(s, settings, clock);
  return date && s.AtEnd() ? date : std::nullopt;
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& settings, const Clock& clock) {
  if (const auto date = TryStrToDate(text, settings, clock)) return *date;
  Fail(text, "data");
}

std::optional<TDateTime> TryStrToTime(std::string_view text, const TFormatSettings& settings) {
  Scanner s(text);
  const auto time = ScanTime(s, settings);
  return time && s.AtEnd() ? time : std::nullopt;
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& settings) {
  if (const auto time = TryStrToTime(text, settings)) return *time;
  Fail(text, "hora");
}

std::optional<TDateTime> TryStrToDateTime(std::string_view text, const TFormatSettings& settings, const Clock& clock) {
  Scanner s(text);
  const auto date = ScanDate(s, settings, clock);
  // Without a date at the start, the whole text is read again as a time alone.
  if (!date) return TryStrToTime(text, settings);
  if (s.AtEnd()) return date;
  const std::size_t afterDate = s.Position();
  // ScanDate stops after the blanks that follow the date; without them a "T" must join the two.
  if (!s.Char('T') && !(afterDate > 0 && text[afterDate - 1] == ' ')) return std::nullopt;
  const auto time = ScanTime(s, settings);
  if (!time || !s.AtEnd()) return std::nullopt;
  // In a TDateTime the fraction is the time of day whatever the sign, so for negative dates it is
  // subtracted: day -1 at 06:00 is -1.25, not -0.75.
  return *date < 0 ? *date - *time : *date + *time;
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings, const Clock& clock) {
  if (const auto value = TryStrToDateTime(text, settings, clock)) return *value;
  Fail(text, "data e hora");
}
