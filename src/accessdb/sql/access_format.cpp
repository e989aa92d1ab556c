/*
 * Renders a number or OLE date as text under an Access format string. FormatValue handles the
 * general and Yes/No-style names itself and turns other names into pictures through NamedFormat.
 * Date pictures go to FormatDate; number pictures are split by Sections into positive, negative
 * and zero parts and go to FormatNumber. Separators, month and day names and AM/PM strings all
 * come from the LocaleSettings passed down.
 */
#include "accessdb/sql/access_format.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "accessdb/storage/value.h"
#include "platform/number_text.h"
#include "platform/text.h"

namespace vellutab::accessdb::sql {
namespace {

// The parts of the format between ";", quotes and escapes kept.
std::vector<std::string> Sections(std::string_view format) {
  // Starts with one empty section, so a format without ';' yields exactly one section and
  // sections[0] always exists for FormatValue.
  std::vector<std::string> sections(1);
  bool quoted = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '"') quoted = !quoted;
    // A backslash and the character after it are copied as a pair, so an escaped ';' or '"'
    // neither splits the format nor toggles quoting.
    if (c == '\\' && i + 1 < format.size()) {
      sections.back() += format.substr(i, 2);
      ++i;
      continue;
    }
    if (c == ';' && !quoted) {
      sections.emplace_back();
    } else {
      sections.back() += c;
    }
  }
  return sections;
}

// Names are matched trimmed and case-insensitively. Short Date and Long Time come from the locale,
// and an unknown name is returned as written, to be used as a picture itself.
std::string NamedFormat(std::string_view format, const LocaleSettings& locale) {
  std::string name = text::LowerCase(text::Trim(format));
  if (name == "long date") return "dddd, mmmm d, yyyy";
  if (name == "medium date") return "dd-mmm-yy";
  if (name == "short date") return locale.ShortDateFormat;
  if (name == "long time") return locale.LongTimeFormat;
  if (name == "medium time") return "hh:nn AM/PM";
  if (name == "short time") return "hh:nn";
  if (name == "currency") return "#,##0.00";
  if (name == "fixed") return "0.00";
  if (name == "standard") return "#,##0.00";
  if (name == "percent") return "0.00%";
  if (name == "scientific") return "0.00E+00";
  return std::string(format);
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  return text.size() - at >= word.size() && text::SameText(text.substr(at, word.size()), word);
}

std::string TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

std::string FormatDate(double value, std::string_view picture, const LocaleSettings& locale) {
  CalendarTime t;
  // Values that do not convert to a calendar date are shown as a plain number.
  if (!OleDateToCalendar(value, t)) return FloatToStr(value, locale);
  // Day of the week, 0 = Sunday; OLE day 0 (1899-12-30) was a Saturday.
  long long days = static_cast<long long>(std::floor(value));
  // The double modulo keeps negative days in 0..6: day 1 gives (1 + 6) % 7 = 0, Sunday; day -1
  // gives 5 % 7 + 7, then % 7 = 5, Friday.
  int weekday = static_cast<int>(((days + 6) % 7 + 7) % 7);
  // A meridiem marker anywhere in the picture puts every hour in it on the 12-hour clock, where
  // hours 0 and 12 both show as 12.
  bool has_meridiem = text::FindText(picture, "am/pm") != std::string_view::npos ||
                      text::FindText(picture, "a/p") != std::string_view::npos ||
                      text::FindText(picture, "ampm") != std::string_view::npos ||
                      text::FindText(picture, "tt") != std::string_view::npos;
  int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  int shown_hour = has_meridiem ? hour12 : t.hour;
  std::string out;
  bool after_hour = false;
  for (std::size_t i = 0; i < picture.size();) {
    char c = picture[i];
    auto run = [&](char letter) {
      std::size_t n = 0;
      while (i + n < picture.size() &&
             (picture[i + n] == letter || picture[i + n] == static_cast<char>(letter - 32))) {
        ++n;
      }
      return n;
    };
    char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (c == '"') {
      std::size_t close = picture.find('"', i + 1);
      if (close == std::string_view::npos) close = picture.size();
      out += picture.substr(i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    if (c == '\\' && i + 1 < picture.size()) {
      out += picture[i + 1];
      i += 2;
      continue;
    }
    // AM/PM and am/pm give fixed markers in the case of their first letter ("Am/pm" yields AM);
    // AMPM gives the locale's strings whatever its case.
    if (StartsWithNoCase(picture, i, "am/pm") || StartsWithNoCase(picture, i, "ampm")) {
      bool upper = picture[i] == 'A';
      std::string marker = t.hour < 12 ? "AM" : "PM";
      if (StartsWithNoCase(picture, i, "ampm")) {
        marker = t.hour < 12 ? locale.TimeAMString : locale.TimePMString;
      } else if (!upper) {
        marker = text::LowerCase(marker);
      }
      out += marker;
      i += StartsWithNoCase(picture, i, "ampm") ? 4 : 5;
      continue;
    }
    if (StartsWithNoCase(picture, i, "a/p")) {
      out += t.hour < 12 ? (picture[i] == 'A' ? "A" : "a") : (picture[i] == 'A' ? "P" : "p");
      i += 3;
      continue;
    }
    // Exactly two t's are the locale's AM/PM marker; a single t is copied as a letter.
    if (lower == 't' && run('t') == 2) {  // the Windows picture's AM/PM
      out += t.hour < 12 ? locale.TimeAMString : locale.TimePMString;
      i += 2;
      continue;
    }
    std::size_t n = lower >= 'a' && lower <= 'z' ? run(lower) : 0;
    if (lower == 'y') {
      out += n >= 3 ? std::to_string(t.year) : TwoDigits(t.year % 100);
    } else if (lower == 'q') {
      out += std::to_string((t.month - 1) / 3 + 1);
    } else if (lower == 'm') {
      // Minutes right after an hour or right before seconds.
      std::size_t k = i + n;
      while (k < picture.size() && (picture[k] == ':' || picture[k] == ' '))
        ++k;
      bool before_seconds = k < picture.size() && (picture[k] == 's' || picture[k] == 'S');
      // In "hh:mm", after_hour is still set when mm is reached, so mm is minutes. In "m:ss", the
      // lookahead past ':' and spaces finds s. In "mm/dd" neither holds and mm is the month. Runs
      // of three or more are always month names.
      if (n <= 2 && (after_hour || before_seconds)) {
        out += n == 2 ? TwoDigits(t.minute) : std::to_string(t.minute);
      } else if (n >= 4) {
        out += locale.LongMonthNames[static_cast<std::size_t>(t.month - 1)];
      } else if (n == 3) {
        out += locale.ShortMonthNames[static_cast<std::size_t>(t.month - 1)];
      } else {
        out += n == 2 ? TwoDigits(t.month) : std::to_string(t.month);
      }
    } else if (lower == 'd') {
      if (n >= 4) {
        out += locale.LongDayNames[static_cast<std::size_t>(weekday)];
      } else if (n == 3) {
        out += locale.ShortDayNames[static_cast<std::size_t>(weekday)];
      } else {
        out += n == 2 ? TwoDigits(t.day) : std::to_string(t.day);
      }
    } else if (lower == 'h') {
      out += n >= 2 ? TwoDigits(shown_hour) : std::to_string(shown_hour);
    } else if (lower == 'n') {
      out += n >= 2 ? TwoDigits(t.minute) : std::to_string(t.minute);
    } else if (lower == 's') {
      out += n >= 2 ? TwoDigits(t.second) : std::to_string(t.second);
    } else if (c == '/') {
      out += locale.DateSeparator;
    } else if (c == ':') {
      out += locale.TimeSeparator;
    } else {
      out += c;
      n = 1;
    }
    // Only letter tokens update after_hour, so separators and quoted text between an hour and m
    // keep it set; any other letter clears it.
    if (lower >= 'a' && lower <= 'z') after_hour = lower == 'h';
    i += n == 0 ? 1 : n;
  }
  return out;
}

// Inserts the separator wherever the digits left, counting the current one, are a multiple of
// three: "1234567" gives 1,234,567.
std::string GroupThousands(const std::string& digits, const LocaleSettings& locale) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += locale.ThousandSeparator;
    out += digits[i];
  }
  return out;
}

std::string FormatNumber(double value, const std::string& picture, const LocaleSettings& locale) {
  // Literal text before the first and after the last placeholder; the picture in between.
  std::string prefix, body, suffix;
  // first and last are the first and last 0 or # outside quotes and escapes; everything before or
  // after them is literal text.
  std::size_t first = std::string::npos, last = 0;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    if (picture[i] == '"') {
      std::size_t close = picture.find('"', i + 1);
      i = close == std::string::npos ? picture.size() : close;
      continue;
    }
    if (picture[i] == '\\') {
      ++i;
      continue;
    }
    if (picture[i] == '0' || picture[i] == '#') {
      if (first == std::string::npos) first = i;
      last = i;
    }
  }
  auto literal = [](std::string_view part) {
    std::string out;
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (part[i] == '"') continue;
      if (part[i] == '\\' && i + 1 < part.size()) ++i;
      out += part[i];
    }
    return out;
  };
  // A picture with no placeholder shows only its literal text, whatever the value.
  if (first == std::string::npos) return literal(picture);
  prefix = literal(std::string_view(picture).substr(0, first));
  body = picture.substr(first, last - first + 1);
  suffix = literal(std::string_view(picture).substr(last + 1));
  // A % in the literal parts scales the value by 100: "0.00%" with 0.125 gives 12.50%.
  bool percent = (prefix + suffix).find('%') != std::string::npos;
  if (percent) value *= 100;

  // Scientific: 0.00E+00.
  std::size_t exponent_at = text::FindText(body, "e");
  // Body "0.00E+00" with 12345: mantissa "0.00" gives two decimals, and printf gives 1.23E+04. The
  // power is 4 and the picture asks for a plus sign, so the result is 1.23E+04.
  if (exponent_at != std::string::npos) {
    std::string mantissa = body.substr(0, exponent_at);
    std::size_t point = mantissa.find('.');
    int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*E", decimals, std::fabs(value));
    std::string rendered = buffer;
    std::size_t e = rendered.find('E');
    int power = std::stoi(rendered.substr(e + 1));
    std::string digits = rendered.substr(0, e);
    if (std::string(locale.DecimalSeparator) != "." && digits.find('.') != std::string::npos) {
      digits.replace(digits.find('.'), 1, locale.DecimalSeparator);
    }
    bool plus = exponent_at + 1 < body.size() && body[exponent_at + 1] == '+';
    // The padding width is what follows the E and the character after it: E+00 pads the power to
    // two digits.
    std::size_t exponent_digits = body.size() - exponent_at - 2;
    std::string power_text = std::to_string(std::abs(power));
    while (power_text.size() < exponent_digits)
      power_text = "0" + power_text;
    std::string sign = power < 0 ? "-" : plus ? "+" : "";
    return prefix + digits + body.substr(exponent_at, 1) + sign + power_text + suffix;
  }

  std::size_t point = body.find('.');
  std::string integer_part = body.substr(0, point);
  std::string fraction_part = point == std::string::npos ? "" : body.substr(point + 1);
  bool thousands = integer_part.find(',') != std::string::npos;
  std::size_t min_integer = 0;
  for (char c : integer_part)
    min_integer += c == '0' ? 1 : 0;
  // decimals counts fraction placeholders and required_decimals the position of the last 0 among
  // them: "0#0#" gives 4 and 3.
  std::size_t decimals = 0, required_decimals = 0;
  for (char c : fraction_part) {
    if (c == '0' || c == '#') ++decimals;
    if (c == '0') required_decimals = decimals;
  }
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), std::fabs(value));
  std::string rendered = buffer;
  std::size_t dot = rendered.find('.');
  std::string whole = rendered.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : rendered.substr(dot + 1);
  // Optional # decimals lose trailing zeros: "0.0#" with 1.5 prints 1.50 and shows 1.5.
  while (fraction.size() > required_decimals && fraction.back() == '0')
    fraction.pop_back();
  // With no 0 before the point, a zero integer part disappears: "#.00" with 0.5 shows .50.
  if (whole == "0" && min_integer == 0) whole.clear();
  while (whole.size() < min_integer)
    whole = "0" + whole;
  if (thousands) whole = GroupThousands(whole, locale);
  std::string out = whole;
  // The separator appears with any remaining fraction, or for a required decimal; a picture ending
  // in a bare point keeps it, so "0." gives 3. for 3.
  if (!fraction.empty() || fraction_part.find('0') != std::string::npos) {
    out += locale.DecimalSeparator + fraction;
  } else if (point != std::string::npos && decimals == 0) {
    out += locale.DecimalSeparator;
  }
  return prefix + out + suffix;
}

}  // namespace

// Decides by the first significant character outside quotes and escapes. A 0 or # first makes a
// number picture and a date letter (y m d h n s q) first makes a date picture, so "0 days" is a
// number and "d-mmm" a date.
bool IsDateFormat(std::string_view format) {
  std::string name = text::LowerCase(text::Trim(format));
  if (name == "general date" || name == "long date" || name == "medium date" ||
      name == "short date" || name == "long time" || name == "medium time" ||
      name == "short time") {
    return true;
  }
  bool quoted = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '0' || c == '#') return false;
    if (c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 'n' || c == 's' || c == 'q') {
      return true;
    }
  }
  return false;
}

std::string GeneralDateText(double ole_date, const LocaleSettings& locale) {
  // Uses trunc, not floor, so any fraction counts as a time: 0.25 shows only the long time, 45000
  // only the short date, and 45000.5 both, joined by a space.
  double whole = std::trunc(ole_date);
  bool has_time = ole_date != whole;
  if (whole == 0 && has_time) return FormatDate(ole_date, locale.LongTimeFormat, locale);
  if (!has_time) return FormatDate(ole_date, locale.ShortDateFormat, locale);
  return FormatDate(ole_date, locale.ShortDateFormat, locale) + " " +
         FormatDate(ole_date, locale.LongTimeFormat, locale);
}

std::string FormatValue(double value, std::string_view format, const LocaleSettings& locale) {
  std::string name = text::LowerCase(text::Trim(format));
  if (name.empty() || name == "general number") return FloatToStr(value, locale);
  if (name == "general date") return GeneralDateText(value, locale);
  if (name == "yes/no") return value != 0 ? "Yes" : "No";
  if (name == "true/false") return value != 0 ? "True" : "False";
  if (name == "on/off") return value != 0 ? "On" : "Off";
  std::string picture = NamedFormat(format, locale);
  if (IsDateFormat(picture)) return FormatDate(value, picture, locale);
  std::vector<std::string> sections = Sections(picture);
  // A non-empty negative section formats the magnitude without a minus, so any sign must be
  // written in that section.
  if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
    return FormatNumber(-value, sections[1], locale);
  }
  if (value == 0 && sections.size() >= 3 && !sections[2].empty()) {
    return FormatNumber(0, sections[2], locale);
  }
  std::string out = FormatNumber(value, sections[0], locale);
  // The first section gets a minus only when a nonzero digit shows: -0.001 under "0.00" gives
  // 0.00, not -0.00.
  if (value < 0 && out.find_first_of("123456789") != std::string::npos) out = "-" + out;
  return out;
}

}  // namespace vellutab::accessdb::sql
