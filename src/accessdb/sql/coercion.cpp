/*
 * Converts engine values to what a column of a given type stores, or throws a conversion, overflow
 * or field-too-small error naming the column and the value shown up to 100 characters.
 * CoerceToColumn passes Null through and dispatches on the column type. Most converters first
 * reduce the input through AsNumber, which reads texts by ParseWhole and then by ParseReal's
 * locale rules. The text, GUID, decimal and extended date converters also parse text themselves.
 * ValueText gives the text form used both for converting to text and in messages.
 */
#include "accessdb/sql/coercion.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "accessdb/sql/messages.h"
#include "platform/number_text.h"
#include "platform/text.h"

namespace vellutab::accessdb::sql {
namespace {

// 128-bit unsigned accumulator for decimal magnitudes, wide enough to detect the 96-bit limit
// checked in ToDecimal.
__extension__ typedef unsigned __int128 Magnitude;

Value Make(ValueKind kind) {
  Value value;
  value.kind = kind;
  return value;
}

std::string ShownValue(const Value& value, const CoercionContext& context) {
  std::string shown = ValueText(value, context.locale);
  // Long values are cut to their first 100 characters plus "..." so messages stay short.
  if (shown.size() > 100) shown = std::string(text::LeftChars(shown, 100)) + "...";
  return shown;
}

[[noreturn]] void CannotConvert(const ColumnDefinition& column, const Value& value,
                                const CoercionContext& context) {
  throw ConversionError(column.name, ShownValue(value, context), ColumnTypeName(column.type));
}

[[noreturn]] void Overflow(const ColumnDefinition& column, const Value& value,
                           const CoercionContext& context) {
  throw OverflowError(column.name, ShownValue(value, context), ColumnTypeName(column.type));
}

std::optional<std::int64_t> ParseWhole(std::string_view text) {
  std::string copy(text::Trim(text));
  // Blank text is not a number; surrounding spaces are ignored.
  if (copy.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  long long parsed = std::strtoll(copy.c_str(), &end, 10);
  // The whole text must be consumed and fit in 64 bits: "4.5" and out-of-range integers fail here
  // and fall through to ParseReal.
  if (errno != 0 || *end != '\0') return std::nullopt;
  return parsed;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `text` without the locale's thousands separators, when they split its whole part into groups
// of three digits ("1.234.567,5" -> "1234567,5" in German notation); nothing otherwise.
std::optional<std::string> WithoutGrouping(std::string_view text, const LocaleSettings& locale) {
  const std::string& group = locale.ThousandSeparator;
  // No thousands separator, or one equal to the decimal separator, makes grouping unreadable, so
  // nothing is returned.
  if (group.empty() || group == locale.DecimalSeparator) return std::nullopt;
  const std::size_t decimal =
      locale.DecimalSeparator.empty() ? std::string_view::npos : text.find(locale.DecimalSeparator);
  std::string_view whole = text.substr(0, decimal);
  if (whole.find(group) == std::string_view::npos) return std::nullopt;
  std::string plain;
  if (whole.starts_with('-') || whole.starts_with('+')) {
    plain += whole.front();
    whole.remove_prefix(1);
  }
  for (bool first = true;; first = false) {
    const std::size_t at = whole.find(group);
    const std::string_view digits = whole.substr(0, at);
    // The first group may have one to three digits and each later group exactly three. "12.34"
    // with "." as separator fails because 34 has two digits, and ParseReal then reads it as 12.34
    // in en-US notation.
    if (!AllDigits(digits) || (first ? digits.size() > 3 : digits.size() != 3)) {
      return std::nullopt;
    }
    plain += digits;
    if (at == std::string_view::npos) break;
    whole.remove_prefix(at + group.size());
  }
  // The decimal part is appended unchanged, separator included, for the locale parser to read.
  if (decimal != std::string_view::npos) plain += text.substr(decimal);
  return plain;
}

// A number text as Access reads it: in the regional notation, thousands separators included,
// or with "." as its decimal point.
std::optional<double> ParseReal(std::string_view text, const LocaleSettings& locale) {
  const std::string_view trimmed = text::Trim(text);
  if (trimmed.empty()) return std::nullopt;
  // The first of these that parses wins: grouped regional notation, then plain en-US notation with
  // "." as decimal point, then the regional notation ungrouped.
  if (auto grouped = WithoutGrouping(trimmed, locale)) {
    if (auto number = StrToFloat(*grouped, locale)) return number;
  }
  // Built once on first use; requires the built-in en-US locale to exist.
  static const LocaleSettings kPlain = *BuiltInLocale("en-US");
  if (auto plain = StrToFloat(trimmed, kPlain)) return plain;
  return StrToFloat(trimmed, locale);
}

// The input as a number: integers exactly, anything else as a real. Nothing for non-numbers.
struct Number {
  // whole is true when integer holds the exact value; real is always set, and is approximate for
  // large integers.
  bool whole = false;
  std::int64_t integer = 0;
  double real = 0;
};

std::optional<Number> AsNumber(const Value& value, const CoercionContext& context) {
  switch (value.kind) {
    case ValueKind::kInteger:
      return Number{true, value.integer, static_cast<double>(value.integer)};
    case ValueKind::kBoolean:
      // True counts as -1, the Access value of True, and False as 0.
      return Number{true, value.integer != 0 ? -1 : 0, value.integer != 0 ? -1.0 : 0.0};
    case ValueKind::kCurrency:
      // Currency is stored in ten-thousandths: 30000 is the whole number 3, and 25000 the real
      // 2.5.
      if (value.integer % 10000 == 0) {
        return Number{true, value.integer / 10000, static_cast<double>(value.integer) / 10000};
      }
      return Number{false, 0, static_cast<double>(value.integer) / 10000};
    case ValueKind::kSingle:
    case ValueKind::kDouble:
    case ValueKind::kDateTime:
      return Number{false, 0, value.real};
    case ValueKind::kDecimal: {
      auto real = ParseReal(DecimalToText(value.decimal), context.locale);
      if (!real) return std::nullopt;
      return Number{false, 0, *real};
    }
    case ValueKind::kText: {
      // Integer texts are read exactly before the real parse, so "9007199254740993" keeps its last
      // digit.
      if (auto whole = ParseWhole(value.bytes)) {
        return Number{true, *whole, static_cast<double>(*whole)};
      }
      if (auto real = ParseReal(value.bytes, context.locale)) return Number{false, 0, *real};
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

Value ToWhole(const ColumnDefinition& column, const Value& input, const CoercionContext& context,
              std::int64_t low, std::int64_t high) {
  auto number = AsNumber(input, context);
  if (!number) CannotConvert(column, input, context);
  std::int64_t whole = number->integer;
  if (!number->whole) {
    double rounded = std::nearbyint(number->real);  // half to even, as Access rounds
    // The bounds are ±2^63 so the cast below is defined; the column's range then decides. 255.5 in
    // a Byte column rounds to 256 and overflows.
    if (!std::isfinite(rounded) || rounded < -9.2233720368547758e18 ||
        rounded >= 9.2233720368547758e18) {
      Overflow(column, input, context);
    }
    whole = static_cast<std::int64_t>(rounded);
  }
  if (whole < low || whole > high) Overflow(column, input, context);
  Value out = Make(ValueKind::kInteger);
  out.integer = whole;
  return out;
}

Value ToBoolean(const ColumnDefinition& column, const Value& input,
                const CoercionContext& context) {
  Value out = Make(ValueKind::kBoolean);
  if (input.kind == ValueKind::kText) {
    std::string word = text::LowerCase(text::Trim(input.bytes));
    // Text is matched as words, trimmed and case-insensitive; numeric texts other than -1, 1 and 0
    // are rejected, not parsed.
    if (word == "true" || word == "yes" || word == "on" || word == "-1" || word == "1") {
      out.integer = 1;
      return out;
    }
    if (word == "false" || word == "no" || word == "off" || word == "0") return out;
    CannotConvert(column, input, context);
  }
  auto number = AsNumber(input, context);
  if (!number) CannotConvert(column, input, context);
  // Any nonzero number is True, stored as 1.
  out.integer = (number->whole ? number->integer != 0 : number->real != 0) ? 1 : 0;
  return out;
}

Value ToCurrency(const ColumnDefinition& column, const Value& input,
                 const CoercionContext& context) {
  if (input.kind == ValueKind::kCurrency) return input;
  auto number = AsNumber(input, context);
  if (!number) CannotConvert(column, input, context);
  Value out = Make(ValueKind::kCurrency);
  if (number->whole) {
    // Checked before multiplying by 10000 so the scaled value fits in 64 bits.
    if (number->integer > INT64_MAX / 10000 || number->integer < INT64_MIN / 10000) {
      Overflow(column, input, context);
    }
    out.integer = number->integer * 10000;
    return out;
  }
  // Reals are scaled in long double and rounded to the nearest ten-thousandth: 1.23456 becomes
  // 12346, that is 1.2346. The negated range test also rejects NaN.
  long double scaled = std::nearbyint(static_cast<long double>(number->real) * 10000.0L);
  if (!(scaled >= -9223372036854775807.0L && scaled <= 9223372036854775807.0L)) {
    Overflow(column, input, context);
  }
  out.integer = static_cast<std::int64_t>(scaled);
  return out;
}

Value ToReal(const ColumnDefinition& column, const Value& input, const CoercionContext& context) {
  auto number = AsNumber(input, context);
  if (!number) CannotConvert(column, input, context);
  // Infinite or NaN input overflows. A Single also overflows beyond FLT_MAX before narrowing, and
  // keeps only float precision.
  if (!std::isfinite(number->real)) Overflow(column, input, context);
  Value out = Make(column.type == ColumnType::kSingle ? ValueKind::kSingle : ValueKind::kDouble);
  if (column.type == ColumnType::kSingle) {
    if (std::fabs(number->real) > FLT_MAX) Overflow(column, input, context);
    out.real = static_cast<float>(number->real);
  } else {
    out.real = number->real;
  }
  return out;
}

Value ToDateTime(const ColumnDefinition& column, const Value& input,
                 const CoercionContext& context) {
  Value out = Make(ValueKind::kDateTime);
  if (input.kind == ValueKind::kText) {
    // Date texts are read with the context's date order and locale; numbers are taken as OLE
    // dates.
    auto date = ParseDateText(input.bytes, context.date_order, context.locale);
    if (!date) CannotConvert(column, input, context);
    out.real = *date;
    return out;
  }
  auto number = AsNumber(input, context);
  if (!number) CannotConvert(column, input, context);
  // 0100-01-01 to 9999-12-31 23:59:59, the dates Access stores.
  if (!(number->real >= -657434.0 && number->real < 2958466.0)) Overflow(column, input, context);
  out.real = number->real;
  return out;
}

// Date/Time Extended, stored as "DDDDDDDDDDDDDDDDDDD:SSSSSSSSSSSSFFFFFFF:7": days since
// 0001-01-01, seconds and 100-ns units within the day. A text already in that form is taken as
// it is; anything else goes through Date/Time (a date text or an OLE date), to the 100 ns.
Value ToExtendedDate(const ColumnDefinition& column, const Value& input,
                     const CoercionContext& context) {
  constexpr std::size_t kStoredLength = 41;
  constexpr double kOleDayOfYearOne = -693593;      // 0001-01-01
  constexpr long long kUnitsPerDay = 864000000000;  // 100-ns units
  Value out = Make(ValueKind::kDateTimeExtended);
  // A text already in the stored form passes unchanged: 41 characters, digits at 0-18 and 20-38,
  // ':' at 19 and 39, and '7' last.
  if (input.kind == ValueKind::kText && input.bytes.size() == kStoredLength &&
      input.bytes[19] == ':' && input.bytes[39] == ':' && input.bytes[40] == '7' &&
      std::all_of(input.bytes.begin(), input.bytes.begin() + 19,
                  [](char c) { return c >= '0' && c <= '9'; }) &&
      std::all_of(input.bytes.begin() + 20, input.bytes.begin() + 39,
                  [](char c) { return c >= '0' && c <= '9'; })) {
    out.bytes = input.bytes;
    return out;
  }
  // Converts through Date/Time with a copy of the column, so errors name this column but the
  // Date/Time type.
  ColumnDefinition as_date = column;
  as_date.type = ColumnType::kDateTime;
  const double date = ToDateTime(as_date, input, context).real;
  // The fraction is the time of day, positive even before 1899-12-30 (-1.25 is 06:00 the day
  // before).
  double whole = std::trunc(date);
  long long units = std::llround(std::fabs(date - whole) * static_cast<double>(kUnitsPerDay));
  // Days count from 0001-01-01: OLE 0.5 gives days 693593 and units 432000000000, written as
  // 0000000000000693593:0000000432000000000:7.
  long long days = static_cast<long long>(whole - kOleDayOfYearOne);
  // Rounding up to a full day carries into the next day, so the time part stays below 24 hours.
  if (units >= kUnitsPerDay) {
    units -= kUnitsPerDay;
    days += 1;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%019lld:%012lld%07lld:7", days, units / 10000000,
                units % 10000000);
  out.bytes = text;
  return out;
}

Value ToText(const ColumnDefinition& column, Value input, const CoercionContext& context) {
  // Binary values never become text; other kinds take their ValueText form, so True becomes
  // "True".
  if (input.kind == ValueKind::kBinary) CannotConvert(column, input, context);
  if (input.kind != ValueKind::kText) {
    Value converted = Make(ValueKind::kText);
    converted.bytes = ValueText(input, context.locale);
    input = std::move(converted);
  }
  if (column.type == ColumnType::kText) {
    // The column length counts UTF-16 code units (two bytes each).
    std::size_t units = 0;
    for (unsigned char c : input.bytes) {
      // Each UTF-8 lead byte is one UTF-16 unit and a four-byte sequence is two (a surrogate
      // pair), so "a" plus an emoji counts 3. Only Text columns are limited, by half their byte
      // length; Memo is not checked.
      if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    std::size_t limit = column.length / 2;
    if (units > limit) throw FieldTooSmallError(column.name, ShownValue(input, context), limit);
  }
  return input;
}

Value ToBinary(const ColumnDefinition& column, Value input, const CoercionContext& context) {
  if (input.kind != ValueKind::kBinary && input.kind != ValueKind::kText &&
      input.kind != ValueKind::kGuid) {
    CannotConvert(column, input, context);
  }
  // Only Binary columns have a length limit; text and GUID bytes are relabelled as binary
  // unchanged.
  if (column.type == ColumnType::kBinary && input.bytes.size() > column.length) {
    throw FieldTooSmallError(column.name, ShownValue(input, context), column.length);
  }
  input.kind = ValueKind::kBinary;
  return input;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Value ToGuid(const ColumnDefinition& column, const Value& input, const CoercionContext& context) {
  Value out = Make(ValueKind::kGuid);
  // Sixteen raw bytes from a binary or GUID value are taken as they are.
  if ((input.kind == ValueKind::kBinary || input.kind == ValueKind::kGuid) &&
      input.bytes.size() == 16) {
    out.bytes = input.bytes;
    return out;
  }
  if (input.kind != ValueKind::kText) CannotConvert(column, input, context);
  std::string_view text = text::Trim(input.bytes);
  // Braces are optional. The 36 characters inside must have dashes exactly at 8, 13, 18 and 23 and
  // hex digits everywhere else.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, 36);
  }
  if (text.size() != 36) CannotConvert(column, input, context);
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_place != (text[i] == '-')) CannotConvert(column, input, context);
    if (!dash_place) {
      if (HexDigit(text[i]) < 0) CannotConvert(column, input, context);
      digits += text[i];
    }
  }
  std::string bytes(16, '\0');
  for (std::size_t i = 0; i < 16; ++i) {
    bytes[i] = static_cast<char>(HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]));
  }
  // The first three groups are stored little-endian.
  std::swap(bytes[0], bytes[3]);
  std::swap(bytes[1], bytes[2]);
  std::swap(bytes[4], bytes[5]);
  std::swap(bytes[6], bytes[7]);
  out.bytes = bytes;
  return out;
}

Value ToDecimal(const ColumnDefinition& column, const Value& input,
                const CoercionContext& context) {
  // The digits of the value: from a number text when there is one, else from the real.
  std::string textual;
  if (input.kind == ValueKind::kText) {
    textual = std::string(text::Trim(input.bytes));
    std::string decimal = context.locale.DecimalSeparator;
    // Only the first locale decimal separator becomes '.'; thousands separators remain and make
    // the parse below fail.
    if (!decimal.empty() && decimal != "." && textual.find(decimal) != std::string::npos) {
      textual.replace(textual.find(decimal), decimal.size(), ".");
    }
  } else if (input.kind == ValueKind::kDecimal) {
    textual = DecimalToText(input.decimal);
  } else {
    auto number = AsNumber(input, context);
    if (!number) CannotConvert(column, input, context);
    char buffer[64];
    // Whole numbers are written exactly; reals are printed to the column's scale, where printf
    // already rounds.
    std::snprintf(buffer, sizeof buffer, "%.*f", column.scale, number->real);
    textual = number->whole ? std::to_string(number->integer) : buffer;
  }
  Value out = Make(ValueKind::kDecimal);
  std::size_t i = 0;
  if (i < textual.size() && (textual[i] == '-' || textual[i] == '+')) {
    out.decimal.negative = textual[i] == '-';
    ++i;
  }
  std::string integer_digits, fraction_digits;
  while (i < textual.size() && textual[i] >= '0' && textual[i] <= '9')
    integer_digits += textual[i++];
  if (i < textual.size() && textual[i] == '.') {
    ++i;
    while (i < textual.size() && textual[i] >= '0' && textual[i] <= '9') {
      fraction_digits += textual[i++];
    }
  }
  // Leftovers after the digits, or no digits at all, mean the text is not a decimal number.
  if (i != textual.size() || (integer_digits.empty() && fraction_digits.empty())) {
    CannotConvert(column, input, context);
  }
  // Round half away from zero to the column's scale.
  bool round_up = fraction_digits.size() > column.scale && fraction_digits[column.scale] >= '5';
  // Pads or cuts the fraction to exactly scale digits, making the digit string the value times
  // 10^scale.
  fraction_digits.resize(column.scale, '0');
  std::string digits = integer_digits + fraction_digits;
  Magnitude magnitude = 0;
  for (char c : digits) {
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    // Stops as soon as the magnitude needs more than 96 bits.
    if (magnitude >> 96) Overflow(column, input, context);
  }
  if (round_up) ++magnitude;
  Magnitude limit = 1;
  for (int k = 0; k < column.precision; ++k)
    limit *= 10;
  // Precision limits the digits stored: precision 5 with scale 2 allows up to 99999, that is
  // 999.99.
  if (magnitude >= limit) Overflow(column, input, context);
  out.decimal.high = static_cast<std::uint64_t>(magnitude >> 64);
  out.decimal.low = static_cast<std::uint64_t>(magnitude);
  out.decimal.precision = column.precision;
  out.decimal.scale = column.scale;
  // A result rounded or read as zero is never stored as negative zero.
  if (magnitude == 0) out.decimal.negative = false;
  return out;
}

}  // namespace

// Gives the text forms used for converting to text and in error messages. Null shows as "Null" and
// booleans as True/False. Currency is divided by 10000. Dates are ISO text when OleDateToIsoText
// gives one and a number otherwise. Binary shows as 0x and uppercase hex, so bytes 0A FF give
// 0x0AFF.
std::string ValueText(const Value& value, const LocaleSettings& locale) {
  switch (value.kind) {
    case ValueKind::kNull:
      return "Null";
    case ValueKind::kBoolean:
      return value.integer != 0 ? "True" : "False";
    case ValueKind::kInteger:
      return std::to_string(value.integer);
    case ValueKind::kCurrency:
      return FloatToStr(static_cast<double>(value.integer) / 10000, locale);
    case ValueKind::kSingle:
    case ValueKind::kDouble:
      return FloatToStr(value.real, locale);
    case ValueKind::kDateTime: {
      std::string iso = OleDateToIsoText(value.real);
      return iso.empty() ? FloatToStr(value.real, locale) : iso;
    }
    case ValueKind::kText:
    case ValueKind::kDateTimeExtended:
      return value.bytes;
    case ValueKind::kGuid:
      return GuidToText(value.bytes);
    case ValueKind::kDecimal:
      return DecimalToText(value.decimal);
    case ValueKind::kBinary: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string hex = "0x";
      for (unsigned char c : value.bytes) {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
      }
      return hex;
    }
  }
  return {};
}

Value CoerceToColumn(const ColumnDefinition& column, Value input, const CoercionContext& context) {
  // Null passes through unchanged for every column type, before any check.
  if (input.IsNull()) return input;
  switch (column.type) {
    case ColumnType::kText:
    case ColumnType::kMemo:
      return ToText(column, std::move(input), context);
    case ColumnType::kBoolean:
      return ToBoolean(column, input, context);
    case ColumnType::kByte:
      // Each integer type converts through ToWhole with its own inclusive range.
      return ToWhole(column, input, context, 0, 255);
    case ColumnType::kInteger:
      return ToWhole(column, input, context, -32768, 32767);
    case ColumnType::kLong:
      return ToWhole(column, input, context, INT32_MIN, INT32_MAX);
    case ColumnType::kBigInt:
      return ToWhole(column, input, context, INT64_MIN, INT64_MAX);
    case ColumnType::kCurrency:
      return ToCurrency(column, input, context);
    case ColumnType::kSingle:
    case ColumnType::kDouble:
      return ToReal(column, input, context);
    case ColumnType::kDateTime:
      return ToDateTime(column, input, context);
    case ColumnType::kBinary:
    case ColumnType::kOle:
      return ToBinary(column, std::move(input), context);
    case ColumnType::kGuid:
      return ToGuid(column, input, context);
    case ColumnType::kDecimal:
      return ToDecimal(column, input, context);
    case ColumnType::kDateTimeExtended:
      return ToExtendedDate(column, input, context);
    default:
      // Column types without a converter are rejected with the column's name.
      throw NotSupportedError("Writing values of type " + ColumnTypeName(column.type) +
                              " (column \"" + column.name + "\")");
  }
}

}  // namespace vellutab::accessdb::sql
