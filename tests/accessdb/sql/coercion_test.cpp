/*
 * Tests for CoerceToColumn, which turns a bound or computed Value into the stored form of a
 * column's type under a locale, or throws an Error whose message names the column and the value.
 * Small builders make input Values, a ColumnDefinition named "Col" and a CoercionContext from a
 * built-in locale. Each test walks a table of cases through CoerceToColumn, so adding a case needs
 * no new code. The tests cover accepted conversions, locale-dependent reading of dates and
 * numbers, and refusal messages.
 */
#include "accessdb/sql/coercion.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace vellutab::accessdb::sql {
namespace {

Value Text(std::string text) {
  Value value;
  value.kind = ValueKind::kText;
  value.bytes = std::move(text);
  return value;
}

Value Integer(std::int64_t number) {
  Value value;
  value.kind = ValueKind::kInteger;
  value.integer = number;
  return value;
}

Value Real(double number) {
  Value value;
  value.kind = ValueKind::kDouble;
  value.real = number;
  return value;
}

// Precision 6 with scale 2 leaves a Decimal column four digits before the point, which is why
// "10000" overflows below and "-1234,565" keeps two decimals. The length means different things
// per type: it is passed as 20 or 10 by the callers.
ColumnDefinition Column(ColumnType type, std::uint16_t length = 0) {
  ColumnDefinition column;
  column.name = "Col";
  column.type = type;
  column.length = length;
  column.precision = 6;
  column.scale = 2;
  return column;
}

// BuiltInLocale's result is dereferenced without a check, so only locale names it knows may be
// passed. ShortDateOrder is taken from the same settings, so numeric dates follow the locale's
// order.
CoercionContext Context(const char* locale) {
  LocaleSettings settings = *BuiltInLocale(locale);
  return {settings, ShortDateOrder(settings)};
}

// One accepted case: the expected kind plus the integer, real and bytes fields. Fields a case
// leaves out default to 0 or empty, and the test compares all of them, so the coerced Value must
// leave its unused fields at those same defaults.
struct Accepted {
  Accepted(ColumnType type_in, Value input_in, ValueKind kind_in, std::int64_t integer_in = 0,
           double real_in = 0, std::string bytes_in = {})
      : type(type_in),
        input(std::move(input_in)),
        kind(kind_in),
        integer(integer_in),
        real(real_in),
        bytes(std::move(bytes_in)) {}
  ColumnType type;
  Value input;
  ValueKind kind;
  std::int64_t integer;
  double real;
  std::string bytes;
};

TEST(CoercionTest, ConvertsBoundValuesToTheColumnType) {
  // Integer targets round halves to even: 2.5 becomes 2 and 3.5 becomes 4, while -12.7 becomes
  // -13. Currency is held as an integer count of ten-thousandths: 12.34567 becomes 123456.7 and
  // rounds to 123457, 3.5 becomes 35000 and -2 becomes -20000. Date/Time is a day serial with the
  // time as a fraction: "2020-03-04 06:00" is 43894.25, because six hours is 0.25 of a day, and
  // under en-US "03/04/2020" reads month first and gives the same day, 43894.
  const Accepted cases[] = {
      {ColumnType::kText, Text("abc"), ValueKind::kText, 0, 0, "abc"},
      {ColumnType::kText, Integer(42), ValueKind::kText, 0, 0, "42"},
      {ColumnType::kText, Real(2.5), ValueKind::kText, 0, 0, "2.5"},
      {ColumnType::kMemo, Text(std::string(5000, 'm')), ValueKind::kText, 0, 0,
       std::string(5000, 'm')},
      {ColumnType::kBoolean, Text("Yes"), ValueKind::kBoolean, 1},
      {ColumnType::kBoolean, Text("false"), ValueKind::kBoolean, 0},
      {ColumnType::kBoolean, Text("-1"), ValueKind::kBoolean, 1},
      {ColumnType::kBoolean, Integer(0), ValueKind::kBoolean, 0},
      {ColumnType::kByte, Text(" 255 "), ValueKind::kInteger, 255},
      {ColumnType::kInteger, Real(2.5), ValueKind::kInteger, 2},
      {ColumnType::kInteger, Real(3.5), ValueKind::kInteger, 4},
      {ColumnType::kLong, Text("1234567890"), ValueKind::kInteger, 1234567890},
      {ColumnType::kLong, Text("-12.7"), ValueKind::kInteger, -13},
      {ColumnType::kCurrency, Real(12.34567), ValueKind::kCurrency, 123457},
      {ColumnType::kCurrency, Text("3.5"), ValueKind::kCurrency, 35000},
      {ColumnType::kCurrency, Integer(-2), ValueKind::kCurrency, -20000},
      {ColumnType::kSingle, Text("1.5"), ValueKind::kSingle, 0, 1.5},
      {ColumnType::kDouble, Text("1e300"), ValueKind::kDouble, 0, 1e300},
      {ColumnType::kDateTime, Text("2020-03-04 06:00"), ValueKind::kDateTime, 0, 43894.25},
      {ColumnType::kDateTime, Text("03/04/2020"), ValueKind::kDateTime, 0, 43894},
      {ColumnType::kDateTime, Real(1.5), ValueKind::kDateTime, 0, 1.5},
      {ColumnType::kBinary, Text("AB"), ValueKind::kBinary, 0, 0, "AB"},
      {ColumnType::kGuid, Text("{00112233-4455-6677-8899-AABBCCDDEEFF}"), ValueKind::kGuid, 0, 0,
       std::string("\x33\x22\x11\x00\x55\x44\x77\x66\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16)},
  };
  CoercionContext us = Context("en-US");
  for (const auto& c : cases) {
    // A length of 20 is passed for every case, so none of the accepted texts reaches a size limit.
    Value out = CoerceToColumn(Column(c.type, 20), c.input, us);
    // The trace labels each failure with the target type and the input as text under the same
    // locale.
    SCOPED_TRACE(ColumnTypeName(c.type) + " <- " + ValueText(c.input, us.locale));
    EXPECT_EQ(out.kind, c.kind);
    EXPECT_EQ(out.integer, c.integer);
    EXPECT_DOUBLE_EQ(out.real, c.real);
    EXPECT_EQ(out.bytes, c.bytes);
  }
}

// Each case runs the same text through a locale, and the results must follow that locale's date
// order and decimal separator.
TEST(CoercionTest, LocaleDecidesNumericDatesAndDecimalCommas) {
  CoercionContext german = Context("de-DE");
  Value date = CoerceToColumn(Column(ColumnType::kDateTime), Text("03.04.2020"), german);
  // Read day first under de-DE: 43924 is 43894 plus 30 days, which runs from 4 March to 3 April.
  EXPECT_EQ(date.real, 43924);  // 3 April
  Value number = CoerceToColumn(Column(ColumnType::kDouble), Text("1,25"), german);
  EXPECT_EQ(number.real, 1.25);
  Value decimal = CoerceToColumn(Column(ColumnType::kDecimal), Text("-1234,565"), german);
  // Scale 2 rounds the third decimal: 1234.565 becomes 1234.57, and the sign is kept.
  EXPECT_EQ(DecimalToText(decimal.decimal), "-1234.57");
  // Thousands separators in groups of three, as Access reads them; elsewhere they are no number.
  const std::tuple<const char*, const char*, ColumnType, double> grouped[] = {
      {"de-DE", "1.234,50", ColumnType::kDouble, 1234.5},
      {"de-DE", "-1.234.567", ColumnType::kLong, -1234567},
      {"de-DE", "0,5", ColumnType::kCurrency, 0.5},
      {"de-DE", "12.5", ColumnType::kDouble, 12.5},  // no group of three: a decimal point
      {"en-US", "1,234.50", ColumnType::kDouble, 1234.5},
      {"en-US", "1,234", ColumnType::kLong, 1234},
  };
  for (const auto& [locale, text, type, expected] : grouped) {
    SCOPED_TRACE(std::string(locale) + " " + text);
    const Value stored = CoerceToColumn(Column(type), Text(text), Context(locale));
    // Long results are held in integer and Currency results in ten-thousandths, so the currency
    // value is divided by 10000 to compare it with 0.5; other types are compared through real.
    const double got = type == ColumnType::kLong       ? static_cast<double>(stored.integer)
                       : type == ColumnType::kCurrency ? static_cast<double>(stored.integer) / 10000
                                                       : stored.real;
    EXPECT_EQ(got, expected);
  }
  // Each of these has a group after a separator that is not three digits long: "23" in the first,
  // "34" in the second and "2345" in the third. Any exception counts as a refusal.
  for (const char* text : {"1,23,456.5", "12,34", "1,2345"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(CoerceToColumn(Column(ColumnType::kDouble), Text(text), Context("en-US")),
                 std::exception);
  }
}

TEST(CoercionTest, RefusalsNameColumnAndValue) {
  // The expected strings are substrings of the messages, so short ones check only the part that
  // matters. Column length 10 allows 5 text characters, so "123456" with six is refused, and for
  // Binary it allows 10 bytes, so eleven 'x' are refused.
  const std::tuple<ColumnType, Value, std::string> cases[] = {
      {ColumnType::kText, Text("123456"),
       "VellutabDB: The field is too small for the value \"123456\" (column \"Col\", 5 characters "
       "at most)."},
      {ColumnType::kText, Text("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"),
       "5 characters at most"},
      {ColumnType::kByte, Integer(256),
       "VellutabDB: Overflow: the value \"256\" is out of range for column \"Col\" (Byte)."},
      {ColumnType::kInteger, Text("40000"), "Overflow"},
      {ColumnType::kLong, Text("99999999999999999999"), "Overflow"},
      {ColumnType::kLong, Text("12abc"),
       "VellutabDB: Cannot convert \"12abc\" to Long Integer for column \"Col\"."},
      {ColumnType::kBoolean, Text("maybe"), "Cannot convert \"maybe\""},
      {ColumnType::kSingle, Real(1e39), "Overflow"},
      {ColumnType::kCurrency, Real(1e18), "Overflow"},
      {ColumnType::kDateTime, Text("31/31/2020"), "Cannot convert \"31/31/2020\""},
      {ColumnType::kDateTime, Real(3e6), "Overflow"},
      {ColumnType::kGuid, Text("{0011-2233}"), "Cannot convert"},
      {ColumnType::kDecimal, Text("10000"), "Overflow"},
      {ColumnType::kBinary, Text(std::string(11, 'x')), "too small"},
  };
  CoercionContext us = Context("en-US");
  for (const auto& [type, input, message] : cases) {
    try {
      CoerceToColumn(Column(type, 10), input, us);
      // This records a failure when no exception is thrown, and the loop goes on to the next case.
      ADD_FAILURE() << ColumnTypeName(type) << " <- " << input.bytes;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vellutab::accessdb::sql
