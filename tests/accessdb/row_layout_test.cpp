/*
 * Checks how RowLayout splits a stored row into per-column slices, by building TableDefinitions by
 * hand, decoding handmade byte rows through DecodeValue and comparing the values. Each row starts
 * with a two-byte column count, holds fixed data after it and ends with the null mask. Rows with
 * variable columns put their offset table and variable count between the data and the mask.
 * Offsets that disagree with each other or with the row's length must raise an Error whose message
 * says "damaged".
 */
#include "accessdb/storage/row_layout.h"

#include <vector>

#include <gtest/gtest.h>

#include "accessdb/storage/value_decoder.h"
#include "platform/error.h"

namespace vellutab::accessdb {
namespace {

// Fixed columns carry kColumnFixed and an offset counted from just after the two-byte column
// count, as the rows below place them: offset 4 means bytes 6 to 9.
ColumnDefinition Fixed(std::uint16_t number, ColumnType type, std::uint16_t offset,
                       std::uint16_t length) {
  ColumnDefinition column;
  column.number = number;
  column.type = type;
  column.flags = kColumnFixed;
  column.fixed_offset = offset;
  column.length = length;
  return column;
}

// Variable columns leave flags unset and are found through var_index, their position in the row's
// offset table, not through fixed_offset.
ColumnDefinition Variable(std::uint16_t number, std::uint16_t var_index) {
  ColumnDefinition column;
  column.number = number;
  column.type = ColumnType::kText;
  column.var_index = var_index;
  column.length = 100;
  return column;
}

// Values decoded without long values (the cache is never touched).
std::vector<Value> Decode(const TableDefinition& table, const std::vector<std::uint8_t>& row) {
  MemoryFile file;
  PageCache cache(file, 4096);
  RowLayout layout(table, row, 1);
  std::vector<Value> values;
  for (const auto& column : table.columns) {
    values.push_back(DecodeValue(cache, column, layout.Slice(column), 1));
  }
  return values;
}

TEST(RowLayout, AllFixedRowHasNoVariableTrailer) {
  TableDefinition table;
  table.columns = {Fixed(0, ColumnType::kLong, 0, 4), Fixed(1, ColumnType::kLong, 4, 4),
                   Fixed(2, ColumnType::kLong, 8, 4)};
  // Two count bytes give 3, three little-endian longs give 11, 22 and 33, and one mask byte 0x07
  // has all three bits set, so nothing is null and no offset trailer is present.
  auto values = Decode(table, {0x03, 0x00, 0x0B, 0, 0, 0, 0x16, 0, 0, 0, 0x21, 0, 0, 0, 0x07});
  EXPECT_EQ(values[0].integer, 11);
  EXPECT_EQ(values[1].integer, 22);
  EXPECT_EQ(values[2].integer, 33);
}

TEST(RowLayout, ReadsVariableColumnsNullsBooleansAndColumnsAddedLater) {
  TableDefinition table;
  table.variable_columns = 2;
  ColumnDefinition flag;
  flag.number = 3;
  flag.type = ColumnType::kBoolean;
  flag.flags = kColumnFixed;
  // The Boolean has no data bytes in the row; the test expects its value to come from its bit in
  // the mask.
  table.columns = {Fixed(0, ColumnType::kLong, 0, 4), Variable(1, 0), Variable(2, 1), flag};
  // count | Long 42 | "hi" | EOD=10 | start var1=10 | start var0=6 | 2 vars | mask 1011b
  const std::vector<std::uint8_t> row = {4,  0, 42, 0, 0, 0, 'h', 0, 'i', 0,
                                         10, 0, 10, 0, 6, 0, 2,   0, 0x0B};
  auto values = Decode(table, row);
  EXPECT_EQ(values[0].integer, 42);
  EXPECT_EQ(values[1].bytes, "hi");
  // Bit 2 of 0x0B is clear, so column 2 must be null even though its offsets, 10 to 10, give an
  // empty slice.
  EXPECT_TRUE(values[2].IsNull());
  EXPECT_EQ(values[3].kind, ValueKind::kBoolean);
  EXPECT_EQ(values[3].integer, 1);

  // The same table after a column was added: an old row knows nothing of column 4.
  table.columns.push_back(Fixed(4, ColumnType::kDouble, 4, 8));
  // The row's count is 4, so column number 4 lies beyond it and must read as null rather than take
  // bytes at offset 4.
  EXPECT_TRUE(Decode(table, row)[4].IsNull());
}

TEST(RowLayout, InconsistentOffsetsAreDamage) {
  TableDefinition table;
  table.variable_columns = 1;
  table.columns = {Variable(0, 0)};
  struct Case {
    const char* label;
    std::vector<std::uint8_t> row;
  };
  // Each row holds count 1, 'a' as data, then end, start, variable count and mask. The first case
  // puts start 4 past end 2, and the last claims 255 columns, which needs a 32-byte mask in a
  // 3-byte row.
  const Case cases[] = {
      {"start after end", {1, 0, 'a', 0, 2, 0, 4, 0, 1, 0, 0x01}},
      {"end beyond the trailer", {1, 0, 'a', 0, 60, 0, 2, 0, 1, 0, 0x01}},
      {"variable count larger than the row", {1, 0, 'a', 0, 4, 0, 2, 0, 90, 0, 0x01}},
      {"shorter than its mask", {0xFF, 0x00, 0x01}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      Decode(table, c.row);
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      // An Error passes only if its message names damage; other exception types escape and fail
      // the test.
      EXPECT_NE(std::string(error.what()).find("damaged"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace vellutab::accessdb
