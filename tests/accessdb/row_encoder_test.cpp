/*
 * Checks EncodeRow by reading its output back through RowLayout and DecodeValue. Each row is
 * encoded under a hand-built TableDefinition, then sliced and decoded column by column, and the
 * values must equal what went in. The tables cover the plain types with a gap in column numbers,
 * fixed text, Decimal, a Long kept among the variable columns, extended dates and calculated
 * columns. Other tests compare the stored Text bytes with CompressText's output and check the
 * exact message for each value EncodeRow refuses.
 */
#include "accessdb/storage/row_encoder.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/random_access_file.h"
#include "accessdb/storage/row_layout.h"
#include "accessdb/storage/text_codec.h"
#include "accessdb/storage/value_decoder.h"
#include "platform/error.h"
#include "platform/unicode.h"

namespace vellutab::accessdb {
namespace {

// A table of every type the encoder writes. Column number 2 was deleted, so numbers have a gap,
// and the fixed offsets are packed as Access packs them.
TableDefinition EveryType() {
  TableDefinition table;
  // Numbers run 0 to 14 with 2 left out: 14 columns, 15 numbers.
  table.max_columns = 15;
  // Text, Binary, Memo and Ole get var_index 0 to 3 in table order.
  table.variable_columns = 4;
  struct Layout {
    const char* name;
    ColumnType type;
    std::uint16_t number;
    std::uint16_t length;
  };
  const Layout layouts[] = {
      {"Byte", ColumnType::kByte, 0, 1},      {"Integer", ColumnType::kInteger, 1, 2},
      {"Long", ColumnType::kLong, 3, 4},      {"Single", ColumnType::kSingle, 4, 4},
      {"Double", ColumnType::kDouble, 5, 8},  {"Currency", ColumnType::kCurrency, 6, 8},
      {"Date", ColumnType::kDateTime, 7, 8},  {"YesNo", ColumnType::kBoolean, 8, 1},
      {"Guid", ColumnType::kGuid, 9, 16},     {"Text", ColumnType::kText, 10, 20},
      {"Binary", ColumnType::kBinary, 11, 8}, {"Big", ColumnType::kBigInt, 12, 8},
      {"Memo", ColumnType::kMemo, 13, 0},     {"Ole", ColumnType::kOle, 14, 0},
  };
  std::uint16_t fixed_offset = 0;
  std::uint16_t var_index = 0;
  for (const auto& layout : layouts) {
    ColumnDefinition column;
    column.name = layout.name;
    column.type = layout.type;
    column.number = layout.number;
    column.length = layout.length;
    if (layout.type == ColumnType::kText || layout.type == ColumnType::kBinary ||
        layout.type == ColumnType::kMemo || layout.type == ColumnType::kOle) {
      column.var_index = var_index++;
    } else {
      column.flags = kColumnFixed;
      // Yes/No gets no fixed offset and does not advance it, so Guid follows Date directly.
      if (layout.type != ColumnType::kBoolean) {
        // Each offset adds up the lengths before it: Byte 0, Integer 1, Long 3, Single 7, Double
        // 11, Currency 19, Date 27, Guid 35, Big 51.
        column.fixed_offset = fixed_offset;
        fixed_offset = static_cast<std::uint16_t>(fixed_offset + layout.length);
      }
    }
    table.columns.push_back(column);
  }
  return table;
}

// Fills all four fields; callers pass only those the kind needs and leave the rest at 0 or empty.
Value Make(ValueKind kind, std::int64_t integer = 0, double real = 0, std::string bytes = {}) {
  Value value;
  value.kind = kind;
  value.integer = integer;
  value.real = real;
  value.bytes = std::move(bytes);
  return value;
}

std::vector<Value> DecodeAll(const TableDefinition& table, const std::vector<std::uint8_t>& row) {
  MemoryFile file;
  // The cache is over an empty file, so every value has to decode from the row bytes alone.
  PageCache cache(file, 4096);
  RowLayout layout(table, row, 1);
  std::vector<Value> values;
  for (const auto& column : table.columns)
    values.push_back(DecodeValue(cache, column, layout.Slice(column), 1));
  return values;
}

TEST(RowEncoder, EveryWrittenTypeReadsBackThroughTheRowReader) {
  const TableDefinition table = EveryType();
  const std::string guid = "0123456789abcdef";
  // The highs put values at their column's limit. The Text is 8 characters, 16 of its 20 bytes,
  // and the Binary is its full 8 bytes. The Memo's 32 characters are 64 bytes in UTF-16, and the
  // OLE value is 64 bytes: the most EncodeRow writes inline.
  const std::vector<std::vector<Value>> rows = {
      // lows
      {Make(ValueKind::kInteger, 0), Make(ValueKind::kInteger, -32768),
       Make(ValueKind::kInteger, std::numeric_limits<std::int32_t>::min()),
       Make(ValueKind::kSingle, 0, -1.5), Make(ValueKind::kDouble, 0, -1e308),
       Make(ValueKind::kCurrency, std::numeric_limits<std::int64_t>::min()),
       Make(ValueKind::kDateTime, 0, -657434.0), Make(ValueKind::kBoolean, 0),
       Make(ValueKind::kGuid, 0, 0, guid), Make(ValueKind::kText, 0, 0, ""),
       Make(ValueKind::kBinary, 0, 0, std::string("\0\xff", 2)),
       Make(ValueKind::kInteger, std::numeric_limits<std::int64_t>::min()),
       Make(ValueKind::kText, 0, 0, ""), Make(ValueKind::kBinary, 0, 0, "")},
      // highs
      {Make(ValueKind::kInteger, 255), Make(ValueKind::kInteger, 32767),
       Make(ValueKind::kInteger, std::numeric_limits<std::int32_t>::max()),
       Make(ValueKind::kSingle, 0, 3.4028234663852886e38), Make(ValueKind::kDouble, 0, 1e308),
       Make(ValueKind::kCurrency, std::numeric_limits<std::int64_t>::max()),
       Make(ValueKind::kDateTime, 0, 2958465.999988426), Make(ValueKind::kBoolean, 1),
       Make(ValueKind::kGuid, 0, 0, guid), Make(ValueKind::kText, 0, 0, "Größe ΩΩ"),
       Make(ValueKind::kBinary, 0, 0, "12345678"),
       Make(ValueKind::kInteger, std::numeric_limits<std::int64_t>::max()),
       Make(ValueKind::kText, 0, 0, std::string(30, 'm') + "Ωé"),
       Make(ValueKind::kBinary, 0, 0, std::string(64, '\x7f'))},
      // nulls (Yes/No has no null: it reads back as false)
      std::vector<Value>(14),
  };
  // Text and Memo as they come, then with the columns allowing compressed text, then with the
  // variable columns' slots in the reverse of their column order (as in tables changed later).
  TableDefinition compressing = table;
  // Columns 9 and 12 are Text and Memo.
  compressing.columns[9].extra_flags = kColumnCompressedUnicode;
  compressing.columns[12].extra_flags = kColumnCompressedUnicode;
  TableDefinition reordered = compressing;
  for (ColumnDefinition& column : reordered.columns) {
    // var_index 0 to 3 become 3 to 0, so Text takes slot 3 and Ole slot 0.
    if (!column.IsFixed()) column.var_index = static_cast<std::uint16_t>(3 - column.var_index);
  }
  for (const TableDefinition* written : {&table, static_cast<const TableDefinition*>(&compressing),
                                         static_cast<const TableDefinition*>(&reordered)}) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE(r);
      std::vector<Value> expected = rows[r];
      // A null Yes/No value reads back as false, so the expectation is changed to match.
      if (expected[7].IsNull()) expected[7] = Make(ValueKind::kBoolean, 0);
      // Encoding and decoding use the same definition, so each of the three layouts must
      // round-trip on its own.
      std::vector<Value> read = DecodeAll(*written, EncodeRow(*written, rows[r]));
      for (std::size_t c = 0; c < expected.size(); ++c)
        EXPECT_TRUE(read[c] == expected[c]) << written->columns[c].name;
    }
  }
}

// Columns as Access 2007-2019 lay them out beyond the plain types: a fixed-length text, a Decimal
// and a Long kept among the variable columns, a Date/Time Extended.
TableDefinition LaterLayouts() {
  TableDefinition table;
  // Numbers 0, 1, 2 and 4: column 3 is left out.
  table.max_columns = 5;
  table.variable_columns = 2;
  auto column = [](const char* name, ColumnType type, std::uint16_t number, std::uint16_t length) {
    ColumnDefinition c;
    c.name = name;
    c.type = type;
    c.number = number;
    c.length = length;
    return c;
  };
  // Fixed Text of 8 bytes holds 4 UTF-16 characters: "AB" reads back padded to "AB  ", and "ABCDE"
  // is refused.
  ColumnDefinition fixed_text = column("Code", ColumnType::kText, 0, 8);
  fixed_text.flags = kColumnFixed;
  ColumnDefinition extended = column("Stamp", ColumnType::kDateTimeExtended, 1, 42);
  extended.flags = kColumnFixed;
  // The Stamp follows Code's 8 bytes at offset 8.
  extended.fixed_offset = 8;
  ColumnDefinition decimal = column("Amount", ColumnType::kDecimal, 2, 17);
  decimal.precision = 28;
  decimal.scale = 4;
  ColumnDefinition whole = column("Count", ColumnType::kLong, 4, 4);
  // Count is a Long yet is kept among the variable columns, in slot 1.
  whole.var_index = 1;
  table.columns = {fixed_text, extended, decimal, whole};
  return table;
}

TEST(RowEncoder, FixedTextVariableNumbersAndExtendedDatesReadBack) {
  const TableDefinition table = LaterLayouts();
  Value decimal = Make(ValueKind::kDecimal);
  decimal.decimal = {true, 5, 42, 28, 4};
  Value stamp =
      Make(ValueKind::kDateTimeExtended, 0, 0, "0000000000000738000:0000000456780000000:7");
  struct Case {
    std::vector<Value> row;
    std::vector<Value> read;  // where it differs from `row`
  };
  const Case cases[] = {
      {{Make(ValueKind::kText, 0, 0, "AB"), stamp, decimal, Make(ValueKind::kInteger, -7)},
       {Make(ValueKind::kText, 0, 0, "AB  "), stamp, decimal, Make(ValueKind::kInteger, -7)}},
      {{Make(ValueKind::kText, 0, 0, "ABCD"), Value{}, Value{}, Value{}}, {}},
      {{Value{}, Value{}, Value{}, Make(ValueKind::kInteger, INT32_MAX)}, {}},
  };
  for (const auto& c : cases) {
    // An empty read list means the row reads back unchanged.
    const std::vector<Value>& expected = c.read.empty() ? c.row : c.read;
    std::vector<Value> read = DecodeAll(table, EncodeRow(table, c.row));
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(read[i] == expected[i]) << table.columns[i].name << " " << read[i].bytes;
  }
  // Each value is set alone in a row that is otherwise null. The cases are too many characters for
  // Code, a string not in the stamp's form, and a Double in the Decimal column.
  const std::pair<std::size_t, Value> refused[] = {
      {0, Make(ValueKind::kText, 0, 0, "ABCDE")},
      {1, Make(ValueKind::kDateTimeExtended, 0, 0, "2021-06-14")},
      {2, Make(ValueKind::kDouble, 0, 1.5)},
  };
  for (const auto& [at, value] : refused) {
    std::vector<Value> row(table.columns.size());
    row[at] = value;
    EXPECT_THROW(EncodeRow(table, row), Error) << table.columns[at].name;
  }
}

TEST(RowEncoder, CalculatedResultsReadBackAsTheirResultType) {
  // Variable columns of a stored type that differs from the result's, as Access leaves them when
  // an expression changes.
  struct Case {
    ColumnType result;
    Value value;
  };
  Value decimal = Make(ValueKind::kDecimal);
  decimal.decimal = {true, 7, 123456789, 28, 10};
  const Case cases[] = {
      {ColumnType::kText, Make(ValueKind::kText, 0, 0, "Wayne, Bruce")},
      {ColumnType::kText, Make(ValueKind::kText, 0, 0, "")},
      {ColumnType::kMemo, Make(ValueKind::kText, 0, 0, "short memo")},
      {ColumnType::kBoolean, Make(ValueKind::kBoolean, 1)},
      {ColumnType::kBoolean, Make(ValueKind::kBoolean, 0)},
      {ColumnType::kCurrency, Make(ValueKind::kCurrency, 833333333)},
      {ColumnType::kLong, Make(ValueKind::kInteger, -12)},
      {ColumnType::kDecimal, decimal},
      {ColumnType::kDouble, Value{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ColumnTypeName(c.result));
    TableDefinition table;
    table.max_columns = 1;
    table.variable_columns = 1;
    ColumnDefinition column;
    column.name = "Calc";
    // The column is stored as Double with the calculated flag while result_type varies, and each
    // value must still read back unchanged.
    column.type = ColumnType::kDouble;
    column.extra_flags = kColumnCalculated;
    column.length = 39;
    column.result_type = c.result;
    table.columns = {column};
    std::vector<Value> read = DecodeAll(table, EncodeRow(table, std::vector<Value>{c.value}));
    // The last case, a null value, must read back as null too.
    EXPECT_TRUE(read[0] == c.value) << read[0].bytes;
  }
}

// A Text value is stored as its UTF-16 form, or as what the text codec compresses that to when
// the column allows it; plain ASCII takes a shorter way there, to the same bytes.
TEST(RowEncoder, TextIsStoredAsTheCodecCompressesIt) {
  TableDefinition plain = EveryType();
  TableDefinition compressing = plain;
  compressing.columns[9].extra_flags = kColumnCompressedUnicode;
  // The "Gr\xC3\xB6\xC3\x9F" "e" split keeps the e out of the hex escape, since \x9Fe would be
  // read as one escape.
  const std::string texts[] = {"",
                               "a",
                               "ab",
                               "Doe",
                               "1234567890",
                               "tab\tx",
                               "\x7f\x01z",
                               "Gr\xC3\xB6\xC3\x9F"
                               "e",
                               "\xCE\xA9\xCE\xA9\xCE\xA9"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string utf16 = unicode::Utf8ToUtf16(text, false);
    const std::vector<std::uint8_t> wide(utf16.begin(), utf16.end());
    for (const TableDefinition* table : {&plain, &compressing}) {
      std::vector<Value> row(table->columns.size());
      row[9] = Make(ValueKind::kText, 0, 0, text);
      const std::vector<std::uint8_t> encoded = EncodeRow(*table, row);
      const ColumnSlice slice = RowLayout(*table, encoded, 1).Slice(table->columns[9]);
      // When CompressText gives no result, the column is expected to hold the plain UTF-16 bytes.
      const std::vector<std::uint8_t> expected =
          table == &plain ? wide : CompressText(wide).value_or(wide);
      EXPECT_EQ(std::vector<std::uint8_t>(slice.bytes.begin(), slice.bytes.end()), expected);
    }
  }
}

TEST(RowEncoder, ValuesThatDoNotFitNameTheColumn) {
  struct Case {
    std::size_t column;
    Value value;
    const char* message;
  };
  // Text's 20 bytes hold 10 UTF-16 characters, so 11 are refused, and the compressed copy refuses
  // them too. 65 Memo characters are 130 bytes, and 65 OLE bytes are also past the 64-byte limit.
  const Case cases[] = {
      {0, Make(ValueKind::kInteger, 256), "Column \"Byte\": the value 256 does not fit."},
      {1, Make(ValueKind::kInteger, -32769), "Column \"Integer\": the value -32769 does not fit."},
      {2, Make(ValueKind::kText, 0, 0, "7"), "Column \"Long\": the value 0 does not fit."},
      {5, Make(ValueKind::kDouble, 0, 1.5), "Column \"Currency\": a currency value is needed."},
      {8, Make(ValueKind::kGuid, 0, 0, "short"), "Column \"Guid\": a GUID needs 16 bytes."},
      {9, Make(ValueKind::kText, 0, 0, std::string(11, 'x')),
       "Column \"Text\": the value is longer than the column allows."},
      {14, Make(ValueKind::kText, 0, 0, std::string(11, 'x')),
       "Column \"Compressed\": the value is longer than the column allows."},
      {9, Make(ValueKind::kText, 0, 0, "\xff"), "Column \"Text\": the text is not valid UTF-8."},
      {12, Make(ValueKind::kText, 0, 0, std::string(65, 'm')),
       "Column \"Memo\": Memo and OLE Object values longer than 64 bytes cannot be written yet."},
      {13, Make(ValueKind::kBinary, 0, 0, std::string(65, 'o')),
       "Column \"Ole\": Memo and OLE Object values longer than 64 bytes cannot be written yet."},
  };
  TableDefinition table = EveryType();
  // The Text column once more, allowing compressed text.
  ColumnDefinition compressed = table.columns[9];
  compressed.name = "Compressed";
  compressed.number = 15;
  compressed.var_index = 4;
  compressed.extra_flags = kColumnCompressedUnicode;
  table.columns.push_back(compressed);
  table.max_columns = 16;
  table.variable_columns = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Only the case's column gets a value, and the message must match exactly.
    std::vector<Value> row(table.columns.size());
    row[c.column] = c.value;
    try {
      EncodeRow(table, row);
      ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace vellutab::accessdb
