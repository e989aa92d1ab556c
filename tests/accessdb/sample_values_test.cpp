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

}  // namespace
}  // namespace vellutab::accessdb
