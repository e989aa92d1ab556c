/*
 * Registers the Access built-in functions on a SQLite connection, each as a scalar function whose
 * body is a lambda taking the call's arguments and the locale. Add wraps every body in a
 * heap-allocated Bound record that SQLite keeps as user data and frees through Destroy. The shared
 * entry point Call reads that record back, answers null for a null first argument when the record
 * asks for it, and turns any exception into a SQLite error carrying the catalogue's marker. The
 * helpers convert sqlite3_value arguments to text, numbers, dates, truth values and character
 * counts, raising DatabaseError when an argument cannot be read. The locale each record points at
 * must stay valid while the connection uses the functions.
 */
#include "accessdb/sql/functions.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sqlite3.h>

#include "accessdb/sql/access_format.h"
#include "accessdb/sql/access_like.h"
#include "accessdb/sql/date_text.h"
#include "accessdb/sql/messages.h"
#include "accessdb/storage/value.h"
#include "platform/number_text.h"
#include "platform/text.h"

namespace vellutab::accessdb::sql {
namespace {

using Args = sqlite3_value**;

bool IsNull(sqlite3_value* value) {
  return sqlite3_value_type(value) == SQLITE_NULL;
}

// Integers print in plain decimal, reals through FloatToStr with the locale's settings, and null
// as an empty text. Anything else is taken as the bytes SQLite reports, so embedded zero bytes
// survive. sqlite3_value_text is called before sqlite3_value_bytes so that the count is that of
// the UTF-8 form.
std::string TextOf(sqlite3_value* value, const LocaleSettings& locale) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      return std::to_string(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
      return FloatToStr(sqlite3_value_double(value), locale);
    case SQLITE_NULL:
      return {};
    default: {
      const unsigned char* text = sqlite3_value_text(value);
      return text ? std::string(reinterpret_cast<const char*>(text),
                                static_cast<std::size_t>(sqlite3_value_bytes(value)))
                  : std::string();
    }
  }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes; the text passed in is often a temporary that dies
// when the lambda returns.
void ResultText(sqlite3_context* context, const std::string& text) {
  sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The argument as a number: numbers as they are, number texts read with "." or the locale's
// decimal separator; raises for anything else.
double NumberOf(sqlite3_value* value, const LocaleSettings& locale, std::string_view function) {
  int type = sqlite3_value_type(value);
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_value_double(value);
  std::string text = TextOf(value, locale);
  // Built once, on first use. Trying en-US first means "1.5" reads as 1.5 in every locale; only
  // when that fails is the locale's own separator tried, so "1,5" works under a comma-decimal
  // locale.
  static const LocaleSettings kPlain = *BuiltInLocale("en-US");
  if (auto number = StrToFloat(text, kPlain)) return *number;
  if (auto number = StrToFloat(text, locale)) return *number;
  throw DatabaseError(std::string(function) + ": \"" + text + "\" is not a number.");
}

// The argument as an OLE date: numbers as they are, texts read as dates.
double DateOf(sqlite3_value* value, const LocaleSettings& locale, std::string_view function) {
  int type = sqlite3_value_type(value);
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_value_double(value);
  std::string text = TextOf(value, locale);
  // Texts are read in the locale's short-date order, so "03/04/2020" can name a different day
  // under day-first and month-first locales.
  if (auto date = ParseDateText(text, ShortDateOrder(locale), locale)) return *date;
  throw DatabaseError(std::string(function) + ": \"" + text + "\" is not a date.");
}

// Null is false. The words true/yes/on and false/no/off count in any letter case once blanks are
// trimmed. Any other value must read as a number and is true when nonzero, so "0.0" is false and
// "abc" raises.
bool TruthOf(sqlite3_value* value, const LocaleSettings& locale) {
  if (IsNull(value)) return false;
  if (sqlite3_value_type(value) == SQLITE_TEXT) {
    std::string word = text::LowerCase(text::Trim(TextOf(value, locale)));
    if (word == "true" || word == "yes" || word == "on") return true;
    if (word == "false" || word == "no" || word == "off") return false;
  }
  return NumberOf(value, locale, "IIf") != 0;
}

std::size_t CountOf(sqlite3_value* value, const LocaleSettings& locale, std::string_view function) {
  double number = NumberOf(value, locale, function);
  // NaN fails isfinite and so raises too. The cast below cuts fractions toward zero, so 2.9 gives
  // 2.
  if (number < 0 || !std::isfinite(number)) {
    throw DatabaseError(std::string(function) + ": invalid length or position.");
  }
  return static_cast<std::size_t>(number);
}

// Byte offset of character `index` (0-based) in `text`; the text's size when beyond it.
std::size_t ByteOffset(std::string_view text, std::size_t index) {
  // Each step passes one lead byte, then every continuation byte (10xxxxxx). For "aéb", where é
  // takes two bytes, index 2 gives byte 3. An index past the end stops at the text's size.
  std::size_t i = 0;
  for (std::size_t chars = 0; i < text.size() && chars < index; ++chars) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
      ++i;
  }
  return i;
}

std::int64_t WholeOf(double number, std::int64_t low, std::int64_t high,
                     std::string_view function) {
  // nearbyint rounds in the current rounding mode, by default to even on ties, so 2.5 gives 2 and
  // 3.5 gives 4. The negated range test also rejects NaN.
  double rounded = std::nearbyint(number);
  if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high))) {
    throw DatabaseError(std::string(function) + ": overflow.");
  }
  return static_cast<std::int64_t>(rounded);
}

// Local wall-clock time to the whole second. tm_year counts from 1900 and tm_mon from 0, hence the
// corrections; localtime_r is the reentrant POSIX form.
double NowOle() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return *CalendarToOleDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                            local.tm_min, local.tm_sec);
}

CalendarTime PartsOf(double date, std::string_view function) {
  CalendarTime parts;
  if (!OleDateToCalendar(date, parts))
    throw DatabaseError(std::string(function) + ": invalid date.");
  return parts;
}

using Body = std::function<void(sqlite3_context*, int, Args, const LocaleSettings&)>;

// What each registered function carries as its user data.
struct Bound {
  std::string name;
  Body body;
  bool nulls_give_null = true;  // a null first argument gives null without calling the body
  // Points at the locale given to RegisterAccessFunctions; the record never owns it.
  const LocaleSettings* locale = nullptr;
};

// Every registered function enters here; which function runs comes from the Bound record that
// SQLite hands back as user data.
void Call(sqlite3_context* context, int argc, Args argv) {
  const auto* bound = static_cast<const Bound*>(sqlite3_user_data(context));
  // Functions that handle null themselves (IIf, Nz, IsNull, InStr, Now, Date, Time) register with
  // nulls_give_null false.
  if (bound->nulls_give_null && argc > 0 && IsNull(argv[0])) {
    sqlite3_result_null(context);
    return;
  }
  try {
    bound->body(context, argc, argv, *bound->locale);
  } catch (const std::exception& e) {
    // Passing the text through DatabaseError adds the marker only when it is missing, so a
    // DatabaseError thrown by a body keeps a single marker.
    std::string message = DatabaseError(e.what()).what();
    // A length of -1 makes SQLite read up to the terminating zero. SQLite keeps its own copy of
    // the message, so the local string may go.
    sqlite3_result_error(context, message.c_str(), -1);
  }
}

void Destroy(void* bound) {
  std::unique_ptr<Bound> owned(static_cast<Bound*>(bound));  // SQLite hands it back to free
}

void Add(sqlite3* db, const LocaleSettings& locale, const char* name, int arguments, Body body,
         bool nulls_give_null = true, bool deterministic = true) {
  // The record passes to SQLite at release(); from then on Destroy frees it.
  auto bound = std::make_unique<Bound>(Bound{name, std::move(body), nulls_give_null, &locale});
  // Now, Date and Time register without SQLITE_DETERMINISTIC, so SQLite does not treat repeated
  // calls as giving the same value. Functions registered with -1 arguments accept any count and
  // check argc in their bodies.
  int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
  sqlite3_create_function_v2(db, name, arguments, flags, bound.release(), Call, nullptr, nullptr,
                             Destroy);
}

void Substring(sqlite3_context* context, const std::string& text, std::size_t from,
               std::size_t count) {
  // from and count are in characters. A count beyond the text, npos included, stops at its end.
  // For example "héllo" with from 1 and count 2 gives "él".
  std::size_t begin = ByteOffset(text, from);
  std::size_t end = begin + ByteOffset(std::string_view(text).substr(begin), count);
  ResultText(context, text.substr(begin, end - begin));
}

void AddConversion(sqlite3* db, const LocaleSettings& locale, const char* name, std::int64_t low,
                   std::int64_t high) {
  Add(db, locale, name, 1,
      [name, low, high](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
        // Numbers and number texts are rounded to even, then range-checked. CInt(2.5) gives 2,
        // while CByte(255.5) rounds to 256 and raises overflow.
        sqlite3_result_int64(c, WholeOf(NumberOf(a[0], l, name), low, high, name));
      });
}

void AddDatePart(sqlite3* db, const LocaleSettings& locale, const char* name,
                 int (*part)(const CalendarTime&)) {
  Add(db, locale, name, 1, [name, part](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    // A text argument is read as a date first; the part function then picks one field of its
    // calendar breakdown.
    sqlite3_result_int(c, part(PartsOf(DateOf(a[0], l, name), name)));
  });
}

}  // namespace

void RegisterAccessFunctions(sqlite3* db, const LocaleSettings& locale) {
  // Naming a function like overrides SQLite's own LIKE operator with the Access wildcards below.
  Add(
      db, locale, "iif", 3,
      [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
        // SQLite has already evaluated both branches; the chosen value passes through with its own
        // type.
        sqlite3_result_value(c, TruthOf(a[0], l) ? a[1] : a[2]);
      },
      false);
  Add(
      db, locale, "nz", -1,
      [](sqlite3_context* c, int argc, Args a, const LocaleSettings&) {
        if (argc < 1 || argc > 2) throw DatabaseError("Nz takes one or two arguments.");
        if (!IsNull(a[0])) {
          sqlite3_result_value(c, a[0]);
        } else if (argc == 2) {
          sqlite3_result_value(c, a[1]);
        } else {
          // With one argument, a null becomes an empty text rather than 0.
          ResultText(c, "");
        }
      },
      false);
  Add(
      db, locale, "isnull", 1,
      [](sqlite3_context* c, int, Args a, const LocaleSettings&) {
        // True is -1, as in Access.
        sqlite3_result_int(c, IsNull(a[0]) ? -1 : 0);
      },
      false);
  Add(db, locale, "len", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    // A number's length is that of its text form.
    sqlite3_result_int64(c, static_cast<sqlite3_int64>(text::CharCount(TextOf(a[0], l))));
  });
  Add(db, locale, "access_left", 2, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    Substring(c, TextOf(a[0], l), 0, CountOf(a[1], l, "Left"));
  });
  Add(db, locale, "access_right", 2, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    std::string text = TextOf(a[0], l);
    std::size_t count = CountOf(a[1], l, "Right");
    std::size_t length = text::CharCount(text);
    // The start is the length minus the count, floored at 0. Right("abc", 5) gives "abc", and
    // Right("abc", 2) starts at character 1 and gives "bc".
    Substring(c, text, count >= length ? 0 : length - count, count);
  });
  Add(db, locale, "mid", -1, [](sqlite3_context* c, int argc, Args a, const LocaleSettings& l) {
    if (argc < 2 || argc > 3) throw DatabaseError("Mid takes two or three arguments.");
    std::size_t start = CountOf(a[1], l, "Mid");
    // Mid counts from 1, so a start of 0 raises; start - 1 below is the 0-based character.
    if (start < 1) throw DatabaseError("Mid: invalid length or position.");
    // Without a length, npos takes the rest of the text.
    std::size_t count = argc == 3 ? CountOf(a[2], l, "Mid") : std::string::npos;
    Substring(c, TextOf(a[0], l), start - 1, count);
  });
  Add(db, locale, "ucase", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    ResultText(c, text::UpperCase(TextOf(a[0], l)));
  });
  Add(db, locale, "lcase", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    ResultText(c, text::LowerCase(TextOf(a[0], l)));
  });
  Add(
      db, locale, "instr", -1,
      [](sqlite3_context* c, int argc, Args a, const LocaleSettings& l) {
        if (argc < 2 || argc > 3) throw DatabaseError("InStr takes two or three arguments.");
        // With three arguments the start comes first, so the text searched and the text sought are
        // always the last two.
        std::size_t start = argc == 3 ? CountOf(a[0], l, "InStr") : 1;
        sqlite3_value* hay_value = a[argc - 2];
        sqlite3_value* needle_value = a[argc - 1];
        if (IsNull(hay_value) || IsNull(needle_value)) {
          sqlite3_result_null(c);
          return;
        }
        if (start < 1) throw DatabaseError("InStr: invalid length or position.");
        std::string hay = TextOf(hay_value, l);
        std::string needle = TextOf(needle_value, l);
        // find works on bytes from the byte of character start - 1. The match is turned back into
        // characters: in "héllo" the first "l" is found at byte 3, and InStr gives 3.
        std::size_t from = ByteOffset(hay, start - 1);
        std::size_t found = hay.find(needle, from);
        sqlite3_result_int64(
            c, found == std::string::npos || from >= hay.size() + (needle.empty() ? 1 : 0)
                   ? 0
                   : static_cast<sqlite3_int64>(text::CharCount(hay.substr(0, found)) + 1));
      },
      false);
  Add(db, locale, "space", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    std::size_t count = CountOf(a[0], l, "Space");
    // Counts above one million raise, which bounds the text allocated.
    if (count > 1000000) throw DatabaseError("Space: invalid length or position.");
    ResultText(c, std::string(count, ' '));
  });
  Add(db, locale, "val", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    // The longest leading number, blanks ignored; 0 when there is none.
    std::string digits;
    for (char ch : TextOf(a[0], l)) {
      // Blanks and tabs are dropped anywhere in the text, not only in front, so "1 2 3" reads as
      // 123.
      if (ch == ' ' || ch == '\t') continue;
      digits += ch;
    }
    const char* begin = digits.c_str();
    char* end = nullptr;
    // strtod stops at the first character that cannot continue a number, so "12abc" gives 12. When
    // nothing was read, end equals begin and the result is 0.
    double number = std::strtod(begin, &end);
    sqlite3_result_double(c, end == begin ? 0 : number);
  });

  Add(
      db, locale, "now", 0,
      [](sqlite3_context* c, int, Args, const LocaleSettings&) {
        sqlite3_result_double(c, NowOle());
      },
      false, false);
  Add(
      db, locale, "date", 0,
      [](sqlite3_context* c, int, Args, const LocaleSettings&) {
        // An OLE date's whole part counts days, so flooring it drops the time of day.
        sqlite3_result_double(c, std::floor(NowOle()));
      },
      false, false);
  Add(
      db, locale, "time", 0,
      [](sqlite3_context* c, int, Args, const LocaleSettings&) {
        double now = NowOle();
        // The fraction alone is the time of day.
        sqlite3_result_double(c, now - std::floor(now));
      },
      false, false);
  // The names are capitalised, but SQLite matches function names without regard to ASCII case.
  AddDatePart(db, locale, "Year", [](const CalendarTime& t) { return t.year; });
  AddDatePart(db, locale, "Month", [](const CalendarTime& t) { return t.month; });
  AddDatePart(db, locale, "Day", [](const CalendarTime& t) { return t.day; });
  AddDatePart(db, locale, "Hour", [](const CalendarTime& t) { return t.hour; });
  AddDatePart(db, locale, "Minute", [](const CalendarTime& t) { return t.minute; });
  AddDatePart(db, locale, "Second", [](const CalendarTime& t) { return t.second; });
  Add(db, locale, "weekday", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    double date = DateOf(a[0], l, "Weekday");
    auto days = static_cast<long long>(std::floor(date));
    // floor takes the day number, with day 0 a Saturday and Sunday counted as 1. For day 0, (0 +
    // 6) % 7 + 1 gives 7. The added 7 and second modulo keep negative day numbers in range.
    sqlite3_result_int(c, static_cast<int>(((days + 6) % 7 + 7) % 7) + 1);
  });
  Add(db, locale, "dateserial", 3, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    auto year = WholeOf(NumberOf(a[0], l, "DateSerial"), 100, 9999, "DateSerial");
    auto month = WholeOf(NumberOf(a[1], l, "DateSerial"), -1000, 1000, "DateSerial");
    auto day = WholeOf(NumberOf(a[2], l, "DateSerial"), -100000, 100000, "DateSerial");
    // Months and days beyond their range carry over, as in Access.
    year += (month - 1) >= 0 ? (month - 1) / 12 : -((12 - month) / 12);
    // Month 0 gives the previous year and month 12; month 14 gives the next year and month 2. C++
    // % keeps the sign of its left side, hence the + 12.
    month = ((month - 1) % 12 + 12) % 12 + 1;
    auto first = CalendarToOleDate(static_cast<int>(year), static_cast<int>(month), 1);
    if (!first) throw DatabaseError("DateSerial: invalid date.");
    // Days are added to the first of the month, so day 0 is the last day of the month before, and
    // day 32 of January is 1 February.
    sqlite3_result_double(c, *first + static_cast<double>(day - 1));
  });
  Add(db, locale, "cdate", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    sqlite3_result_double(c, DateOf(a[0], l, "CDate"));
  });

  Add(db, locale, "cstr", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    ResultText(c, TextOf(a[0], l));
  });
  AddConversion(db, locale, "CLng", INT32_MIN, INT32_MAX);
  AddConversion(db, locale, "CInt", -32768, 32767);
  AddConversion(db, locale, "CByte", 0, 255);
  Add(db, locale, "cdbl", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    sqlite3_result_double(c, NumberOf(a[0], l, "CDbl"));
  });
  Add(db, locale, "csng", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    // Rounded to single precision and widened back, so CSng(0.1) gives 0.100000001490116….
    sqlite3_result_double(c, static_cast<float>(NumberOf(a[0], l, "CSng")));
  });
  Add(db, locale, "ccur", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    // Rounded to the four decimals of the currency scale: 1.23456 becomes 1.2346.
    sqlite3_result_double(c, std::nearbyint(NumberOf(a[0], l, "CCur") * 10000) / 10000);
  });
  Add(db, locale, "cbool", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    sqlite3_result_int(c, TruthOf(a[0], l) ? -1 : 0);
  });
  Add(db, locale, "int", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    // floor, so Int(-2.5) gives -3.
    sqlite3_result_double(c, std::floor(NumberOf(a[0], l, "Int")));
  });
  Add(db, locale, "fix", 1, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    // trunc, so Fix(-2.5) gives -2.
    sqlite3_result_double(c, std::trunc(NumberOf(a[0], l, "Fix")));
  });
  Add(db, locale, "format", -1, [](sqlite3_context* c, int argc, Args a, const LocaleSettings& l) {
    if (argc < 1 || argc > 2) throw DatabaseError("Format takes one or two arguments.");
    std::string format = argc == 2 ? TextOf(a[1], l) : std::string();
    int type = sqlite3_value_type(a[0]);
    // A text under a non-date format is formatted as a number when it reads as one, en-US first
    // and then the locale. Every other argument goes through DateOf or NumberOf, chosen by whether
    // the format is a date format.
    if (type == SQLITE_TEXT && !IsDateFormat(format)) {
      std::string value = TextOf(a[0], l);
      static const LocaleSettings kPlain = *BuiltInLocale("en-US");
      auto number = StrToFloat(value, kPlain);
      if (!number) number = StrToFloat(value, l);
      if (!number) {
        ResultText(c, value);  // text that is no number is shown as it is
        return;
      }
      ResultText(c, FormatValue(*number, format, l));
      return;
    }
    double value = IsDateFormat(format) ? DateOf(a[0], l, "Format") : NumberOf(a[0], l, "Format");
    ResultText(c, FormatValue(value, format, l));
  });

  // Access's wildcards for LIKE; SQLite calls like(pattern, value).
  Add(db, locale, "like", 2, [](sqlite3_context* c, int, Args a, const LocaleSettings& l) {
    // a[1] is the value tested. A null pattern in a[0] never reaches here, because Call answers
    // null for a null first argument.
    if (IsNull(a[1])) {
      sqlite3_result_null(c);
      return;
    }
    auto matched = AccessLike(TextOf(a[0], l), TextOf(a[1], l));
    // AccessLike gives no result for a malformed pattern; that raises instead of matching nothing.
    if (!matched)
      throw DatabaseError("Invalid pattern string in LIKE: \"" + TextOf(a[0], l) + "\".");
    sqlite3_result_int(c, *matched ? -1 : 0);
  });
}

}  // namespace vellutab::accessdb::sql
