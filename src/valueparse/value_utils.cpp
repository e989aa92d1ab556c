/*
 * Small helpers around field values: null words and markers, groups of field types, texts for
 * dates and times, elapsed and remaining time, date macros in texts, statement parameter names and
 * database type names. FieldValueText formats through snprintf, while DateText, TimeText and
 * DateTimeText append digits by hand with AppendPadded. The only shared state is the invariant
 * locale, made on first use.
 */
#include "valueparse/value_utils.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/text.h"

namespace vellutab {

// The function-local static is initialised once on the first call, even when several threads call
// at once, and the returned reference stays valid for the program's life.
const LocaleSettings& InvariantLocale() {
  static const LocaleSettings locale = *BuiltInLocale("en-US");
  return locale;
}

bool IsNullWord(std::string_view text) {
  return text == "null" || text == "(null)";
}

bool IsNullMarker(std::string_view text) {
  return text.empty() || text == "-" || text == "--" || text::SameText(text, "N/A");
}

bool IsDateTimeType(TFieldType type) {
  using enum TFieldType;
  return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp ||
         type == ftTimeStampOffset;
}

bool IsBinaryLobType(TFieldType type) {
  using enum TFieldType;
  return type == ftVarBytes || type == ftBlob || type == ftGraphic || type == ftOraBlob;
}

bool IsTextLobType(TFieldType type) {
  using enum TFieldType;
  return type == ftMemo || type == ftFmtMemo || type == ftOraClob || type == ftWideMemo;
}

bool IsLobType(TFieldType type) {
  return IsBinaryLobType(type) || IsTextLobType(type);
}

bool IsNumericType(TFieldType type) {
  using enum TFieldType;
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftFloat ||
         type == ftCurrency || type == ftBCD || type == ftAutoInc || type == ftLargeint ||
         type == ftShortint;
}

// Case-sensitive and blind to order: "VARCHAR(10)" fails, while any text holding all three pieces
// in any order passes.
bool IsSizedVarchar(std::string_view type_text) {
  return type_text.find("varchar") != std::string_view::npos &&
         type_text.find('(') != std::string_view::npos &&
         type_text.find(')') != std::string_view::npos;
}

namespace {

// snprintf cuts output to 95 characters plus the terminator, and the string is copied up to that
// terminator.
std::string Printed(const char* format, auto... values) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

}  // namespace

// %.2d means at least two digits, so hour 7 prints "07"; the fraction uses plain %d, so 5 prints
// ".5" and 50 prints ".50".
std::string FieldValueText(TFieldType type, const FieldValue& value) {
  const DateTimeParts& d = value.date_time;
  switch (type) {
    case TFieldType::ftDate:
      return DateText(d);
    case TFieldType::ftTime:
      return Printed("%.2d:%.2d:%.2d", d.hour, d.minute, d.second);
    case TFieldType::ftDateTime:
      return Printed("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", d.year, d.month, d.day, d.hour, d.minute,
                     d.second);
    case TFieldType::ftTimeStamp:
      return Printed("%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%d", d.year, d.month, d.day, d.hour, d.minute,
                     d.second, value.fraction);
    case TFieldType::ftTimeStampOffset:
      return Printed("%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%d %.2d:%.2d", d.year, d.month, d.day, d.hour,
                     d.minute, d.second, value.fraction, value.offset_hours, value.offset_minutes);
    default:
      return value.text;
  }
}

namespace {

// Appends `value` with at least `width` digits, zero-padded; these texts are built for every
// converted cell, so no printf.
void AppendPadded(std::string& out, int value, int width) {
  // The sign goes before the padding and width counts digits only: -5 at width 2 gives "-05";
  // longer numbers are not cut, so 12345 at width 4 stays "12345". Digits are gathered backwards,
  // then written in reverse.
  if (value < 0) {
    out += '-';
    value = -value;
  }
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = count; i < width; ++i)
    out += '0';
  while (count > 0)
    out += digits[--count];
}

void AppendDate(std::string& out, const DateTimeParts& value) {
  AppendPadded(out, value.year, 4);
  out += '-';
  AppendPadded(out, value.month, 2);
  out += '-';
  AppendPadded(out, value.day, 2);
}

void AppendTime(std::string& out, const DateTimeParts& value, const std::string& separator) {
  AppendPadded(out, value.hour, 2);
  out += separator;
  AppendPadded(out, value.minute, 2);
  out += separator;
  AppendPadded(out, value.second, 2);
}

}  // namespace

// The date separator is a fixed "-"; only times take the locale separator.
std::string DateText(const DateTimeParts& value) {
  std::string out;
  AppendDate(out, value);
  return out;
}

std::string TimeText(const DateTimeParts& value, const LocaleSettings& locale) {
  std::string out;
  AppendTime(out, value, locale.TimeSeparator);
  return out;
}

std::string DateTimeText(const DateTimeParts& value, const LocaleSettings& locale) {
  std::string out;
  out.reserve(19 + 2 * locale.TimeSeparator.size());
  AppendDate(out, value);
  out += ' ';
  AppendTime(out, value, locale.TimeSeparator);
  return out;
}

// Worked example: 90500 ms gives 0 hours, 1 minute and a rest of 30500 ms; 30.5 seconds round to
// even, 30, so the text is "00:01:30". Fractional milliseconds are truncated only for the hour and
// minute split, and hours may run past two digits.
std::string FormatElapsed(double milliseconds) {
  const auto total = static_cast<long long>(milliseconds);
  const long long hours = total / 3600000;
  const long long minutes = total % 3600000 / 60000;
  const double rest = milliseconds - static_cast<double>(hours * 3600000 + minutes * 60000);
  // nearbyint rounds ties to even under the default rounding mode.
  const auto seconds = static_cast<long long>(std::nearbyint(rest / 1000.0));
  return Printed("%.2lld:%.2lld:%.2lld", hours, minutes, seconds);
}

// Scales elapsed by the inverse of the done fraction: done 25 of 100 after 30 seconds gives 30 /
// 0.25 - 30 = 90.
double RemainingTime(double done, double total, double elapsed) {
  if (done == 0 || total == 0) return 0;
  return elapsed / (done / total) - elapsed;
}

namespace {

// Replaces every occurrence of `macro`, ignoring letter case.
void ReplaceMacro(std::string& text, std::string_view macro, const std::string& by) {
  // FindText matches ignoring letter case, and the search resumes after the inserted text, so a
  // replacement that itself holds the macro is not expanded again.
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text::FindText(std::string_view(text).substr(from), macro);
    if (at == std::string_view::npos) return;
    text.replace(from + at, macro.size(), by);
    from += at + by.size();
  }
}

}  // namespace

std::string ExpandDateMacros(std::string_view text, const DateTimeParts& now) {
  std::string out(text);
  if (out.find('#') == std::string::npos) return out;
  ReplaceMacro(out, "#yyyy#", Printed("%.4d", now.year));
  ReplaceMacro(out, "#mm#", Printed("%.2d", now.month));
  ReplaceMacro(out, "#dd#", Printed("%.2d", now.day));
  ReplaceMacro(out, "#hh#", Printed("%.2d", now.hour));
  ReplaceMacro(out, "#mi#", Printed("%.2d", now.minute));
  ReplaceMacro(out, "#ss#", Printed("%.2d", now.second));
  return out;
}

std::string ExpandDateMacros(std::string_view text) {
  // localtime_r fills a caller-owned tm; tm_year counts from 1900 and tm_mon from 0, hence the
  // corrections.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  DateTimeParts parts{local.tm_year + 1900,
                      local.tm_mon + 1,
                      local.tm_mday,
                      local.tm_hour,
                      local.tm_min,
                      local.tm_sec,
                      0};
  return ExpandDateMacros(text, parts);
}

std::string SqlParamName(std::string_view field_name) {
  // These become '_'; '/' is not among them, so it survives to mark the cut below, and line breaks
  // are dropped rather than replaced.
  static constexpr std::string_view kReplaced = " '.-:\"\\?|`~!@#$%^&*()[]<>";
  std::string name;
  name.reserve(field_name.size() + 4);
  for (const char c : field_name) {
    if (c == '\n' || c == '\r') continue;
    name += kReplaced.find(c) != std::string_view::npos ? '_' : c;
  }
  const std::size_t slash = name.find('/');
  if (slash != std::string::npos) name.resize(slash);
  // Any other punctuation ("," "+" "=" ";" "{" ...) would end the name inside a statement.
  for (char& c : name) {
    // Bytes from 0x80 up are left untouched, so multi-byte UTF-8 letters pass through.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && std::isalnum(byte) == 0 && c != '_') c = '_';
  }
  // E.g. "Order Date/Time" becomes "Order_Date", then "p_Order_Date_0"; the name is cut to 28
  // characters before "_0" is added, so it has at most 30.
  return std::string(text::LeftChars("p_" + name, 28)) + "_0";
}

std::string DbDisplayName(std::string_view db_type) {
  if (db_type == "MsSql") return "SQL Server";
  if (db_type == "Mysql") return "MySQL";
  if (db_type == "Postgres") return "PostgreSQL";
  if (db_type == "Sqlite") return "SQLite";
  return std::string(db_type);
}

std::string DbTypeFromCode(std::string_view code) {
  if (code == "My") return "Mysql";
  if (code == "Ora") return "Oracle";
  if (code == "PG") return "Postgres";
  if (code == "Sql") return "MsSql";
  if (code == "Mdb") return "Access";
  return std::string(code);
}

// The first hit in this order wins, ignoring case: "postgres over mysql" gives "Postgres"; "MsSql"
// holds none of these words and comes back unchanged.
std::string DbTypeFromText(std::string_view text) {
  const auto has = [text](std::string_view what) {
    return text::FindText(text, what) != std::string_view::npos;
  };
  if (has("postgres")) return "Postgres";
  if (has("sql server")) return "MsSql";
  if (has("mysql")) return "Mysql";
  if (has("sqlite")) return "Sqlite";
  if (has("dbf")) return "DBF";
  return std::string(text);
}

// E.g. "PostgreSQL server" with suffix "Loader" gives "UPostgresLoader.TPostgresLoader".
std::string DbClassName(std::string_view db_type, std::string_view suffix) {
  const std::string type = DbTypeFromText(db_type);
  std::string out = "U" + type;
  out.append(suffix);
  out += ".T" + type;
  out.append(suffix);
  return out;
}

}  // namespace vellutab
