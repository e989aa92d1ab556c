// Values that mdbtools cannot show, checked against other columns of the same sample rows.

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
#include "accessdb/storage/value_decoder.h"

namespace vellutab::accessdb {
namespace {

// "2021-06-14 12:45:00.0000000" in the way the sample's text column spells it:
// "6/14/2021 12:45:00.0000000 PM", or "6/14/2021" at midnight.
std::string AsSampleText(const std::string& iso) {
  int year, month, day, hour, minute, second;
  char fraction[8] = {};
  if (std::sscanf(iso.c_str(), "%d-%d-%d %d:%d:%d.%7s", &year, &month, &day, &hour, &minute,
                  &second, fraction) != 7) {
    return "unparsable " + iso;
  }
  char text[64];
  if (hour == 0 && minute == 0 && second == 0 && std::string(fraction) == "0000000") {
    std::snprintf(text, sizeof text, "%d/%d/%d", month, day, year);
  } else {
    int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d.%s %s", month, day, year, hour12,
                  minute, second, fraction, hour < 12 ? "AM" : "PM");
  }
  return text;
}

TEST(SampleValues, ExtendedDatesAndCalculatedColumnsMatchTheirTwins) {
  const std::string path =
      std::string(VELLUTAB_SHARED_DIR) + "/testdata/access/extDateTestV2019.accdb";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "sample absent";
  auto database = Database::Open(path);
  auto table = database->OpenTable("Table1");
  auto ext = *table->ColumnIndex("DateExt"), ext_text = *table->ColumnIndex("DateExtStr");
  auto normal = *table->ColumnIndex("DateNormal"), calc = *table->ColumnIndex("DateNormalCalc");
  ASSERT_TRUE(table->Definition().columns[calc].IsCalculated());
  std::size_t rows = 0;
  for (TableCursor cursor = table->Scan(); cursor.Next(); ++rows) {
    Value ext_value = cursor.Get(ext);
    SCOPED_TRACE(ext_value.bytes);
    if (ext_value.IsNull()) {
      EXPECT_TRUE(cursor.Get(ext_text).IsNull());
    } else {
      EXPECT_EQ(AsSampleText(ExtendedDateText(ext_value.bytes)), cursor.Get(ext_text).bytes);
    }
    EXPECT_EQ(cursor.Get(calc), cursor.Get(normal));
  }
  EXPECT_EQ(rows, 9u);
}

TEST(SampleValues, CalculatedColumnsReadAsTheirResultType) {
  const std::string path =
      std::string(VELLUTAB_SHARED_DIR) + "/testdata/access/calcFieldTestV2010.accdb";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "sample absent";
  auto database = Database::Open(path);
  auto table = database->OpenTable("Table1");
  // The first row ("Bruce", "Wayne", Salary 1000000, Popularity 50.325): one column of each result
  // type, several stored under a descriptor type that differs from the result's.
  struct Case {
    const char* column;
    ValueKind kind;
    std::string shown;  // text, number, or the decimal's digits
  };
  const Case cases[] = {
      {"LastFirst", ValueKind::kText, "Wayne, Bruce"},              // Text
      {"AllNames", ValueKind::kText, "Wayne, Bruce=Wayne, Bruce"},  // Memo, in a long value
      {"LastFirstLen", ValueKind::kInteger, "12"},                  // Long
      {"MonthlySalary", ValueKind::kCurrency, "833333333"},         // Currency in a Double column
      {"IsRich", ValueKind::kBoolean, "1"},                         // Yes/No in an Integer column
      {"BoolTest", ValueKind::kBoolean, "1"},
      {"WeeklySalary", ValueKind::kDecimal, "19230.7692307692"},  // Decimal in a Double column
      {"DecimalTest", ValueKind::kDecimal, "50.325000"},
      {"BigNumTest", ValueKind::kDecimal, "56505085819.424791296572280180"},  // 12 bytes
      {"FloatTest", ValueKind::kSingle, "2583.21"},  // Single in a Decimal column
  };
  TableCursor cursor = table->Scan();
  ASSERT_TRUE(cursor.Next());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    Value value = cursor.Get(*table->ColumnIndex(c.column));
    ASSERT_EQ(value.kind, c.kind);
    std::string shown;
    char number[32];
    switch (value.kind) {
      case ValueKind::kText:
        shown = value.bytes;
        break;
      case ValueKind::kDecimal:
        shown = DecimalToText(value.decimal);
        break;
      case ValueKind::kSingle:
        std::snprintf(number, sizeof number, "%.6g", value.real);
        shown = number;
        break;
      default:
        shown = std::to_string(value.integer);
        break;
    }
    EXPECT_EQ(shown, c.shown);
  }
  // A zero-length text result is an empty text, not a null.
  TableDefinition definition = table->Definition();
  ColumnDefinition text = definition.columns[*table->ColumnIndex("LastFirst")];
  std::vector<std::uint8_t> empty(23, 0);
  Value value = DecodeValue(database->Pages(), text, {true, empty}, 0);
  EXPECT_EQ(value.kind, ValueKind::kText);
  EXPECT_EQ(value.bytes, "");
}

}  // namespace
}  // namespace vellutab::accessdb
