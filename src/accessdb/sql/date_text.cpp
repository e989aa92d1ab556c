#include "accessdb/sql/date_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>

#include "accessdb/storage/value.h"
#include "platform/text.h"

namespace vellutab::accessdb::sql {
namespace {

constexpr std::array<std::string_view, 12> kEnglishMonths = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// A run of digits or of letters in the text being read (a view into it).
struct Piece {
  bool number = false;
  std::string_view text;
  char separator = ' ';  // the last non-blank character before the piece, ' ' when only blanks
};

// The locale's one-character time separator, ':' when it has none of one character (':' always
// separates times as well).
char TimeSeparatorOf(const LocaleSettings& locale) {
  return locale.TimeSeparator.size() == 1 ? locale.TimeSeparator[0] : ':';
}

// The value of a run of at most nine digits.
int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits)
    value = value * 10 + (c - '0');
  return value;
}

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// 1..12 for a month name (English, full or first three letters, or the locale's), else 0.
int MonthNumber(std::string_view word, const LocaleSettings& locale) {
  std::string lower = text::LowerCase(word);
  for (std::size_t i = 0; i < 12; ++i) {
    if (lower == kEnglishMonths[i] || (lower.size() == 3 && kEnglishMonths[i].starts_with(lower)) ||
        (lower == "sept" && i == 8) || text::SameText(word, locale.ShortMonthNames[i]) ||
        text::SameText(word, locale.LongMonthNames[i])) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  auto byte = static_cast<unsigned char>(c);
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte >= 0x80;
}

// Removes a trailing AM/PM marker; 1 for PM, 0 for AM, -1 when there is none.
int TakeMeridiem(std::string_view& text, const LocaleSettings& locale) {
  auto ends_with = [&text](std::string_view marker) {
    return !marker.empty() && text.size() > marker.size() &&
           text::SameText(text.substr(text.size() - marker.size()), marker);
  };
  int found = -1;
  std::size_t cut = 0;
  for (auto [marker, pm] : {std::pair<std::string_view, int>{"AM", 0},
                            {"PM", 1},
                            {locale.TimeAMString, 0},
                            {locale.TimePMString, 1}}) {
    if (ends_with(marker)) {
      found = pm;
      cut = marker.size();
      break;
    }
  }
  if (found >= 0) {
    text.remove_suffix(cut);
    while (!text.empty() && text.back() == ' ')
      text.remove_suffix(1);
  }
  return found;
}

// A date and a time have seven pieces at most between them: text with more is neither, so the
// pieces of a date are kept without allocating.
class Pieces {
 public:
  bool Add(const Piece& piece) {
    if (count_ == items_.size()) return false;
    items_[count_++] = piece;
    return true;
  }
  std::size_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }
  const Piece& operator[](std::size_t i) const { return items_[i]; }
  std::span<const Piece> All() const { return {items_.data(), count_}; }
  void Shorten(std::size_t size) { count_ = std::min(count_, size); }

 private:
  std::array<Piece, 7> items_;
  std::size_t count_ = 0;
};

// The pieces of `text`, which must outlive them; nothing when there are too many for a date.
std::optional<Pieces> SplitPieces(std::string_view text) {
  Pieces pieces;
  char separator = ' ';
  for (std::size_t i = 0; i < text.size();) {
    Piece piece;
    const std::size_t start = i;
    if (IsDigit(text[i])) {
      piece.number = true;
      while (i < text.size() && IsDigit(text[i]))
        ++i;
      piece.text = text.substr(start, i - start);
    } else if (IsLetter(text[i])) {
      while (i < text.size() && IsLetter(text[i]))
        ++i;
      piece.text = text.substr(start, i - start);
      // ISO's "T" between date and time is a separator.
      if (piece.text == "T" || piece.text == "t") {
        separator = ' ';
        continue;
      }
    } else {
      if (text[i] != ' ') separator = text[i];
      ++i;
      continue;
    }
    piece.separator = separator;
    separator = ' ';
    if (!pieces.Add(piece)) return std::nullopt;
  }
  return pieces;
}

int ExpandYear(const Piece& piece) {
  int year = Number(piece.text);
  if (piece.text.size() <= 2) year += year < 30 ? 2000 : 1900;
  return year;
}

bool ValidDate(int year, int month, int day) {
  return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

// The ISO shapes "yyyy-mm-dd", "yyyy-mm-dd hh:nn" and "yyyy-mm-dd hh:nn:ss" ("T" may stand for
// the blank) read without splitting: what the writer binds for most dates. Nothing when `text`
// has another shape; `shaped` tells whether it had this one.
std::optional<double> ParseIsoShape(std::string_view text, bool& shaped) {
  shaped = false;
  if (text.size() != 10 && text.size() != 16 && text.size() != 19) return std::nullopt;
  auto number = [&](std::size_t at, std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (!IsDigit(text[i])) return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int year, month, day, hour = 0, minute = 0, second = 0;
  if (text[4] != '-' || text[7] != '-' || !number(0, 4, year) || !number(5, 2, month) ||
      !number(8, 2, day)) {
    return std::nullopt;
  }
  if (text.size() > 10 && ((text[10] != ' ' && text[10] != 'T') || text[13] != ':' ||
                           !number(11, 2, hour) || !number(14, 2, minute))) {
    return std::nullopt;
  }
  if (text.size() == 19 && (text[16] != ':' || !number(17, 2, second))) return std::nullopt;
  shaped = true;
  return CalendarToOleDate(year, month, day, hour, minute, second);
}

// The shape a date cell's text has in the locale's short date, with a time or without: one or
// two digits, a separator, one or two digits, the same separator, a four-digit year, then perhaps
// one blank and "h:nn" or "h:nn:ss", less the AM or PM marker `meridiem` says was taken off
// (-1 when none). Read without splitting, in `order` (month or day first) when
// that gives a valid date and time; nothing otherwise, and the general way then reads the text.
std::optional<double> ParseNumericShape(std::string_view text, DateOrder order, char time_separator,
                                        int meridiem) {
  if (order == DateOrder::kYearMonthDay) return std::nullopt;
  std::size_t i = 0;
  auto number = [&](std::size_t fewest, std::size_t most, int& out) {
    const std::size_t start = i;
    out = 0;
    while (i < text.size() && IsDigit(text[i])) {
      if (i - start == most) return false;
      out = out * 10 + (text[i++] - '0');
    }
    return i - start >= fewest;
  };
  auto is_time_separator = [&](char c) { return c == ':' || c == time_separator; };
  int first = 0, second_number = 0, year = 0;
  if (!number(1, 2, first) || i == text.size()) return std::nullopt;
  const char separator = text[i++];
  // A separator that also separates times makes the general way read a time.
  if ((separator != '/' && separator != '-' && separator != '.') || is_time_separator(separator)) {
    return std::nullopt;
  }
  if (!number(1, 2, second_number) || i == text.size() || text[i++] != separator ||
      !number(4, 4, year)) {
    return std::nullopt;
  }
  const bool month_first = order == DateOrder::kMonthDayYear;
  const int month = month_first ? first : second_number;
  const int day = month_first ? second_number : first;
  int hour = 0, minute = 0, second = 0;
  if (i < text.size()) {
    if (text[i++] != ' ' || !number(1, 2, hour) || i == text.size() ||
        !is_time_separator(text[i++]) || !number(1, 2, minute)) {
      return std::nullopt;
    }
    if (i < text.size() && (!is_time_separator(text[i++]) || !number(1, 2, second))) {
      return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    if (meridiem >= 0) {
      if (hour < 1 || hour > 12) return std::nullopt;
      hour = hour % 12 + (meridiem == 1 ? 12 : 0);
    }
  } else if (meridiem >= 0) {
    return std::nullopt;
  }
  return CalendarToOleDate(year, month, day, hour, minute, second);
}

}  // namespace

DateOrder ShortDateOrder(const LocaleSettings& locale) {
  for (char c : locale.ShortDateFormat) {
    if (c == 'd' || c == 'D') return DateOrder::kDayMonthYear;
    if (c == 'M' || c == 'm') return DateOrder::kMonthDayYear;
    if (c == 'y' || c == 'Y') return DateOrder::kYearMonthDay;
  }
  return DateOrder::kMonthDayYear;
}

std::optional<double> CalendarToOleDate(int year, int month, int day, int hour, int minute,
                                        double second) {
  if (!ValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second >= 60) {
    return std::nullopt;
  }
  // Days since 1970-01-01 (Howard Hinnant's days_from_civil), then moved to 1899-12-30.
  int y = month <= 2 ? year - 1 : year;
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  double days = static_cast<double>(era) * 146097 + doe - 719468 + 25569;
  double fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // Before 1899-12-30 the fraction still counts forward from the day: -1.25 is 1899-12-29 06:00.
  return days < 0 ? days - fraction : days + fraction;
}

std::optional<double> ParseDateText(std::string_view input, DateOrder order,
                                    const LocaleSettings& locale) {
  bool shaped = false;
  auto iso = ParseIsoShape(input, shaped);
  if (shaped) return iso;
  const std::string_view text = text::Trim(input);
  std::string_view unmarked = text;
  const int meridiem = TakeMeridiem(unmarked, locale);
  if (auto numeric = ParseNumericShape(unmarked, order, TimeSeparatorOf(locale), meridiem)) {
    return numeric;
  }
  return ParseDateTextInPieces(text, order, locale);
}

std::optional<double> ParseDateTextInPieces(std::string_view input, DateOrder order,
                                            const LocaleSettings& locale) {
  std::string_view text = text::Trim(input);
  if (text.empty()) return std::nullopt;
  int meridiem = TakeMeridiem(text, locale);
  std::optional<Pieces> split = SplitPieces(text);
  if (!split) return std::nullopt;
  Pieces& pieces = *split;
  for (const Piece& piece : pieces.All()) {
    if (piece.number && piece.text.size() > 9) return std::nullopt;
  }

  const char time_separator = TimeSeparatorOf(locale);
  auto is_time_separator = [&](char c) { return c == ':' || c == time_separator; };
  // The time: the first number followed by a number after a time separator, up to the end.
  std::size_t time_at = pieces.Size();
  for (std::size_t i = 0; i + 1 < pieces.Size(); ++i) {
    if (pieces[i].number && pieces[i + 1].number && is_time_separator(pieces[i + 1].separator)) {
      time_at = i;
      break;
    }
  }
  int hour = 0, minute = 0;
  double second = 0;
  bool has_time = time_at < pieces.Size();
  if (has_time) {
    std::size_t count = pieces.Size() - time_at;
    for (std::size_t i = time_at; i < pieces.Size(); ++i) {
      if (!pieces[i].number || pieces[i].text.size() > 2 + (i == time_at + 3 ? 7 : 0)) {
        return std::nullopt;
      }
    }
    if (count > 4 || (count >= 3 && !is_time_separator(pieces[time_at + 2].separator)) ||
        (count == 4 && pieces[time_at + 3].separator != '.')) {
      return std::nullopt;
    }
    hour = Number(pieces[time_at].text);
    minute = Number(pieces[time_at + 1].text);
    if (count >= 3) second = Number(pieces[time_at + 2].text);
    if (count == 4) second += std::stod("0." + std::string(pieces[time_at + 3].text));
    if (meridiem >= 0) {
      if (hour < 1 || hour > 12) return std::nullopt;
      hour = hour % 12 + (meridiem == 1 ? 12 : 0);
    }
  } else if (meridiem >= 0) {
    return std::nullopt;
  }
  pieces.Shorten(time_at);

  int year = 1899, month = 12, day = 30;
  if (pieces.Size() == 3) {
    std::size_t word = 3;
    for (std::size_t i = 0; i < 3; ++i) {
      if (pieces[i].number) continue;
      if (word != 3) return std::nullopt;
      word = i;
    }
    if (word != 3) {
      month = MonthNumber(pieces[word].text, locale);
      if (month == 0) return std::nullopt;
      // The two numbers beside the month's name.
      const Piece& a = pieces[word == 0 ? 1 : 0];
      const Piece& b = pieces[word == 2 ? 1 : 2];
      if (word == 0 || (word == 1 && a.text.size() <= 2 && b.text.size() > 2)) {
        day = Number(a.text);
        year = ExpandYear(b);
      } else if (word == 1 || a.text.size() > 2) {
        // "20 Mar 04" is year first, as the workbook date rewriting produces it.
        year = ExpandYear(a);
        day = Number(b.text);
      } else {
        return std::nullopt;
      }
    } else {
      const Piece& a = pieces[0];
      const Piece& b = pieces[1];
      const Piece& c = pieces[2];
      bool dashed_short = a.separator == ' ' && b.separator == '-' && c.separator == '-' &&
                          a.text.size() == 2 && c.text.size() == 2;
      if (a.text.size() > 2 || dashed_short || order == DateOrder::kYearMonthDay) {
        year = ExpandYear(a);
        month = Number(b.text);
        day = Number(c.text);
        if (!ValidDate(year, month, day) && a.text.size() <= 2 && !dashed_short) {
          // A year-first locale given a month-first or day-first date.
          year = ExpandYear(c);
          month = Number(a.text);
          day = Number(b.text);
          if (!ValidDate(year, month, day)) std::swap(month, day);
        }
      } else {
        year = ExpandYear(c);
        int first = Number(a.text), second_number = Number(b.text);
        bool month_first = order == DateOrder::kMonthDayYear;
        month = month_first ? first : second_number;
        day = month_first ? second_number : first;
        if (!ValidDate(year, month, day)) std::swap(month, day);
      }
    }
  } else if (!pieces.Empty() || !has_time) {
    return std::nullopt;
  }
  return CalendarToOleDate(year, month, day, hour, minute, second);
}

std::optional<double> ParseDateLiteral(std::string_view text) {
  static const LocaleSettings kUs = *BuiltInLocale("en-US");
  return ParseDateText(text, DateOrder::kMonthDayYear, kUs);
}

std::string OleDateToIsoText(double ole_date) {
  CalendarTime parts;
  if (!OleDateToCalendar(ole_date, parts)) return {};
  char buffer[40];
  if (parts.hour == 0 && parts.minute == 0 && parts.second == 0) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", parts.year, parts.month,
                  parts.day, parts.hour, parts.minute, parts.second);
  }
  return buffer;
}

}  // namespace vellutab::accessdb::sql
