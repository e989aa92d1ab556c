/*
 * Checks the storage layer's value conversions: OLE day numbers to calendar fields, decimals,
 * GUIDs and extended dates to text, the fixed-size stored forms decoded through DecodeValue, and
 * CsvField rendering of each value kind. Each test is table-driven, with SCOPED_TRACE naming the
 * failing row. The decoder cases chain DecodeValue into CsvField, so one row covers both decoding
 * and export formatting.
 */
#include "accessdb/storage/value.h"

#include <gtest/gtest.h>

#include "accessdb/storage/value_decoder.h"
#include "accessdb/tools/csv_export.h"
#include "platform/error.h"

namespace vellutab::accessdb {
namespace {

// Day 0 is 1899-12-30, and the fraction is a time of day added forward. So -1.25 is day -1 (12-29)
// plus a quarter day (06:00). Rows 60 and 61 show that 1900 gets no February 29.
TEST(Value, OleDatesBecomeCalendarTimes) {
  struct Case {
    double ole;
    int year, month, day, hour, minute, second;
  };
  const Case cases[] = {
      {0.0, 1899, 12, 30, 0, 0, 0},
      {-1.25, 1899, 12, 29, 6, 0, 0},  // the fraction counts forward also before 1899
      {1.5, 1899, 12, 31, 12, 0, 0},
      {60.0, 1900, 2, 28, 0, 0, 0},
      {61.0, 1900, 3, 1, 0, 0, 0},
      {27293.0, 1974, 9, 21, 0, 0, 0},
      {43999.999999, 2020, 6, 18, 0, 0, 0},  // rounds up into the next day
      {2958465.0, 9999, 12, 31, 0, 0, 0},
  };
  // 43999.999999 leaves 0.999999 of a day, about 86399.91 seconds, which rounds to a full day and
  // rolls into June 18 rather than ending at 23:59:59.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ole);
    CalendarTime t;
    ASSERT_TRUE(OleDateToCalendar(c.ole, t));
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::vector<int>{c.year, c.month, c.day, c.hour, c.minute, c.second}));
  }
  // Values that cannot become a calendar time, such as a huge day count or NaN, make the function
  // return false instead of filling the fields.
  CalendarTime ignored;
  EXPECT_FALSE(OleDateToCalendar(1e300, ignored));
  EXPECT_FALSE(OleDateToCalendar(std::numeric_limits<double>::quiet_NaN(), ignored));
}

TEST(Value, DecimalsAndGuidsAsText) {
  // The text is the 96-bit integer in low and high, with scale digits after the point. For
  // example, 12345 at scale 2 becomes 123.45.
  DecimalValue decimal;
  decimal.low = 12345;
  decimal.scale = 2;
  EXPECT_EQ(DecimalToText(decimal), "123.45");
  decimal.negative = true;
  // At scale 6 the digits are left-padded with zeros, so 12345 becomes 0.012345.
  decimal.scale = 6;
  EXPECT_EQ(DecimalToText(decimal), "-0.012345");
  // Zero still prints all scale digits. With negative still set, the sign is dropped for zero.
  decimal.low = 0;
  EXPECT_EQ(DecimalToText(decimal), "0.000000");
  decimal = {};
  decimal.high = 1;  // 2^64
  EXPECT_EQ(DecimalToText(decimal), "18446744073709551616");

  // The first three GUID fields are stored little-endian and come out byte-reversed. The last
  // eight bytes are printed in stored order.
  std::string guid = {'\x33', '\x22', '\x11', '\x00', '\x55', '\x44', '\x77', '\x66',
                      '\x88', '\x99', '\xAA', '\xBB', '\xCC', '\xDD', '\xEE', '\xFF'};
  EXPECT_EQ(GuidToText(guid), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
}

TEST(Value, ExtendedDatesAsText) {
  EXPECT_EQ(ExtendedDateText("0000000000000737592:0000000459000000000:7"),
            "2020-06-17 12:45:00.0000000");
  EXPECT_EQ(ExtendedDateText("0000000000000000000:0000000000001234567:7"),
            "0001-01-01 00:00:00.1234567");
  // Input that does not have the colon-separated form is returned unchanged rather than rejected.
  EXPECT_EQ(ExtendedDateText("garbage"), "garbage");
}

// Each row is decoded as a fixed column whose length equals the stored size. It is then rendered
// as CSV, where dates and GUIDs are quoted and numbers are not.
TEST(ValueDecoder, DecodesTheStoredFormOfEveryFixedType) {
  MemoryFile file;
  PageCache cache(file, 4096);
  struct Case {
    const char* label;
    ColumnType type;
    std::vector<std::uint8_t> stored;
    std::string expected_csv;
  };
  const Case cases[] = {
      {"Byte is unsigned", ColumnType::kByte, {0xFF}, "255"},
      {"Integer", ColumnType::kInteger, {0xFE, 0xFF}, "-2"},
      {"Long", ColumnType::kLong, {0x00, 0x00, 0x00, 0x80}, "-2147483648"},
      {"Large Number", ColumnType::kBigInt, {1, 0, 0, 0, 0, 0, 0, 0x80}, "-9223372036854775807"},
      {"Currency", ColumnType::kCurrency, {0x98, 0x88, 0, 0, 0, 0, 0, 0}, "3.4968"},
      {"Single", ColumnType::kSingle, {0x00, 0x00, 0xC0, 0xBF}, "-1.5"},
      {"Double", ColumnType::kDouble, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, "1"},
      {"Date/Time",
       ColumnType::kDateTime,
       {0, 0, 0, 0, 0x40, 0xA7, 0xDA, 0x40},
       "\"09/21/74 00:00:00\""},
      {"GUID",
       ColumnType::kGuid,
       {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE,
        0xFF},
       "\"{00112233-4455-6677-8899-AABBCCDDEEFF}\""},
      // Sign byte, then four little-endian words, most significant first: -(2^32 + 5) / 100.
      {"Decimal",
       ColumnType::kDecimal,
       {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0},
       "-42949673.01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ColumnDefinition column;
    column.type = c.type;
    column.flags = kColumnFixed;
    column.length = static_cast<std::uint16_t>(c.stored.size());
    // Precision and scale are the same for every row. They matter only to the Decimal row, which
    // prints with two fraction digits.
    column.precision = 18;
    column.scale = 2;
    Value value = DecodeValue(cache, column, ColumnSlice{true, c.stored}, 1);
    EXPECT_EQ(CsvField(column, value), c.expected_csv);
    // One byte short is damage, not a wrong value.
    std::vector<std::uint8_t> shorter(c.stored.begin(), c.stored.end() - 1);
    EXPECT_THROW(DecodeValue(cache, column, ColumnSlice{true, shorter}, 1), Error);
  }
}

// The column is default-constructed, so the output depends only on the Value kind and its payload.
TEST(CsvExport, FormatsValuesLikeMdbExport) {
  ColumnDefinition column;
  auto make = [](ValueKind kind) {
    Value v;
    v.kind = kind;
    return v;
  };
  Value currency = make(ValueKind::kCurrency);
  // Currency is an integer scaled by 10000 and printed with four fraction digits, so -35000
  // becomes -3.5000.
  currency.integer = -35000;
  Value single = make(ValueKind::kSingle);
  // Widened to double, 0.1f is not exactly 0.1. The expected "0.1" therefore shows that singles
  // are printed at float precision.
  single.real = static_cast<double>(0.1f);
  Value dbl = make(ValueKind::kDouble);
  dbl.real = 444.555;
  Value date = make(ValueKind::kDateTime);
  // A fraction of .5 is noon. Dates print as quoted mm/dd/yy hh:mm:ss.
  date.real = 27293.5;
  Value text = make(ValueKind::kText);
  // Embedded quotes are doubled inside the surrounding quotes, in CSV style.
  text.bytes = "say \"hi\"";
  Value flag = make(ValueKind::kBoolean);
  struct Case {
    Value value;
    std::string expected;
  };
  // A default Value prints as an empty field. A default boolean prints as 0.
  const Case cases[] = {
      {Value{}, ""},    {currency, "-3.5000"},           {single, "0.1"},
      {dbl, "444.555"}, {date, "\"09/21/74 12:00:00\""}, {text, "\"say \"\"hi\"\"\""},
      {flag, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(CsvField(column, c.value), c.expected);
  }
}

}  // namespace
}  // namespace vellutab::accessdb
