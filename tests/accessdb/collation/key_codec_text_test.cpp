// Text columns inside multi-column keys of the storage key codec.

#include <gtest/gtest.h>

#include "accessdb/collation/text_key.h"
#include "accessdb/storage/index_reader.h"

namespace vellutab::accessdb {
namespace {

// Text values carry UTF-8 in bytes, the same text AppendTextKeyUtf8 takes below.
Value Text(const std::string& utf8) {
  Value value;
  value.kind = ValueKind::kText;
  value.bytes = utf8;
  return value;
}

Value Long(std::int64_t number) {
  Value value;
  value.kind = ValueKind::kInteger;
  value.integer = number;
  return value;
}

TEST(KeyCodecText, TextFollowedByAnotherColumnDecodesInBothDirections) {
  TableDefinition table;
  ColumnDefinition text;
  text.type = ColumnType::kText;
  text.number = 0;
  ColumnDefinition number;
  number.type = ColumnType::kLong;
  number.number = 1;
  table.columns = {text, number};

  // Hiragana brings the flag section (FF bytes that invert to 0x00 when descending); U+1116
  // has an FF weight byte in General.
  const char* texts[] = {"O'Neil", "\xe3\x81\x82'", "\xe1\x84\x96x", ""};
  // Both sort versions, each in both directions, for every text, with the number column after the
  // text always ascending.
  for (std::uint8_t version : {0, 1}) {
    table.columns[0].sort_version = version;
    for (bool ascending : {true, false}) {
      RealIndexDefinition index;
      index.columns = {{0, ascending}, {1, true}};
      for (const char* t : texts) {
        SCOPED_TRACE(t);
        auto key = EncodeIndexKey(table, index, {Text(t), Long(-5)}, false);
        // The expected prefix: flag byte 0x7F ascending or 0x80 descending, then the text key,
        // inverted when the column is descending.
        std::vector<std::uint8_t> text_part = {static_cast<std::uint8_t>(ascending ? 0x7F : 0x80)};
        AppendTextKeyUtf8(text_part, t, SortOrderFromVersion(version), !ascending);
        // Strictly longer, since the Long column's bytes must follow the text part.
        ASSERT_GT(key.size(), text_part.size());
        EXPECT_TRUE(std::equal(text_part.begin(), text_part.end(), key.begin()));

        auto values = DecodeIndexKey(table, index, key, false);
        ASSERT_EQ(values.size(), 2u);
        // The text column decodes as kBinary holding its key bytes without the flag byte, while
        // the number is restored as given.
        EXPECT_EQ(values[0].kind, ValueKind::kBinary);
        EXPECT_EQ(values[0].bytes, std::string(text_part.begin() + 1, text_part.end()));
        EXPECT_EQ(values[1].integer, -5);
      }
    }
  }
}

TEST(KeyCodecText, NullTextIsTheFlagAlone) {
  TableDefinition table;
  ColumnDefinition text;
  text.type = ColumnType::kMemo;
  text.number = 0;
  table.columns = {text};
  RealIndexDefinition index;
  index.columns = {{0, false}};
  // A null memo in a descending column encodes as the single byte 0xFF.
  EXPECT_EQ(EncodeIndexKey(table, index, {Value{}}, true), std::vector<std::uint8_t>{0xFF});
}

}  // namespace
}  // namespace vellutab::accessdb
