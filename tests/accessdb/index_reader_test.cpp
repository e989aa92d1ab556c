// Every index of every sample table is walked; each entry must point at a live row whose column
// values equal the values decoded from the key, whose key rebuilt from those values equals the
// stored bytes, and which a seek for that key finds.

#include "accessdb/storage/index_reader.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
#include "accessdb/storage/new_database.h"
#include "platform/error.h"
#include "sample_files.h"

namespace vellutab::accessdb {
namespace {

bool Reversible(ColumnType type, bool ace) {
  switch (type) {
    case ColumnType::kText:
    case ColumnType::kMemo:
      return false;
    case ColumnType::kDecimal:
      return ace;
    default:
      return true;
  }
}

// A seek just past `keys[i]` (all the index's keys, in order) lands on the next greater key,
// duplicates skipped, or finds nothing after the last.
void ExpectSeekPastFindsTheNextKey(IndexCursor& cursor,
                                   const std::vector<std::vector<std::uint8_t>>& keys,
                                   std::size_t i) {
  std::vector<std::uint8_t> past = keys[i];
  past.push_back(0x00);
  const auto greater = std::upper_bound(keys.begin(), keys.end(), keys[i], EntryBytesLess);
  cursor.Seek(past);
  if (greater == keys.end()) {
    EXPECT_FALSE(cursor.Next());
  } else {
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.Entry().key, *greater);
  }
}

TEST(IndexReader, EntriesPointAtRowsWhoseValuesMatchTheirKeysAndSeeksFindThem) {
  auto samples = testing::SampleFiles();
  if (samples.empty()) GTEST_SKIP() << "no samples";
  std::size_t compared = 0;
  for (const auto& file : samples) {
    SCOPED_TRACE(file.name);
    OpenOptions options;
    options.password = file.password;
    auto database = Database::Open(file.path, options);
    bool ace = database->Header().is_ace;
    std::vector<std::string> names = database->UserTableNames();
    names.push_back("MSysObjects");
    for (const auto& name : names) {
      SCOPED_TRACE(name);
      auto table = database->OpenTable(name);
      const auto& definition = table->Definition();
      // Counted, not taken from the definition: one Access-made sample holds 3 for its 4 rows.
      std::size_t rows = 0;
      for (TableCursor cursor = table->Scan(); cursor.Next();)
        ++rows;
      for (const auto& index : definition.real_indexes) {
        SCOPED_TRACE(index.number);
        std::size_t entries = 0;
        WalkIndex(database->Pages(), definition, index, [&](const IndexEntry& entry) {
          ++entries;
          auto row = table->ReadRow(entry.row);
          EXPECT_TRUE(row.has_value());
          if (!row) return true;
          auto key = DecodeIndexKey(definition, index, entry.key, ace);
          bool encodable = true;
          std::vector<Value> row_key;
          for (const auto& index_column : index.columns) {
            const ColumnDefinition* column = definition.ColumnByNumber(index_column.column_number);
            encodable = encodable && Reversible(column->type, ace);
            row_key.push_back((*row)[static_cast<std::size_t>(column - definition.columns.data())]);
          }
          if (encodable) {
            // The key built from the row's values is exactly the stored one, and seeking it
            // lands on an entry with that key.
            auto built = EncodeIndexKey(definition, index, row_key, ace);
            EXPECT_EQ(built, entry.key);
            std::vector<std::uint8_t> found;
            WalkIndexFrom(database->Pages(), definition, index, built, [&](const IndexEntry& hit) {
              found = hit.key;
              return false;
            });
            EXPECT_EQ(found, built);
          }
          for (std::size_t i = 0; i < index.columns.size(); ++i) {
            const ColumnDefinition* column =
                definition.ColumnByNumber(index.columns[i].column_number);
            auto position = static_cast<std::size_t>(column - definition.columns.data());
            if (!Reversible(column->type, ace)) continue;
            EXPECT_EQ(key[i], (*row)[position]) << column->name;
            ++compared;
          }
          return true;
        });
        // A seek just past each key lands on the next greater key, duplicates skipped.
        std::vector<std::vector<std::uint8_t>> keys;
        WalkIndex(database->Pages(), definition, index, [&](const IndexEntry& entry) {
          keys.push_back(entry.key);
          return true;
        });
        for (std::size_t i = 0; i < keys.size(); ++i) {
          IndexCursor cursor(database->Pages(), definition, index);
          ExpectSeekPastFindsTheNextKey(cursor, keys, i);
        }
        if (index.IgnoresNulls()) {
          EXPECT_LE(entries, rows);
        } else {
          EXPECT_EQ(entries, rows);
        }
      }
    }
  }
  EXPECT_GT(compared, 0u);  // the samples do hold numeric keys; zero means the walk is broken
}

}  // namespace
}  // namespace vellutab::accessdb

namespace vellutab::accessdb {
namespace {

// An index this engine wrote, several levels of pages with duplicate keys: a seek for each key
// lands on its first entry, a seek just past it on the next greater key, and a walk from the
// start gives every entry in order.
TEST(IndexReader, SeeksFindEveryKeyOfAManyLevelIndex) {
  testing::TempFolder folder;
  const std::string path = folder.Path() + "/seek.mdb";
  CreateDatabaseFile(path, {FileFormat::kJet4, ""});
  auto database = Database::OpenForWriting(path);
  database->CreateTable(
      {"T", {{"Name", ColumnType::kText, 200}}, {{"ByName", {"Name"}, {}, false, false}}});
  std::mt19937 random(7);
  for (int i = 0; i < 6000; ++i) {
    Value name;
    name.kind = ValueKind::kText;
    // Long keys make a tree of several levels from few rows; every key comes about twice.
    name.bytes = std::string(150, 'k') + std::to_string(random() % 3000);
    database->InsertRow("T", std::vector<Value>{name});
  }
  database->Commit();
  auto table = database->OpenTable("T");
  const TableDefinition& definition = table->Definition();
  const RealIndexDefinition& index = definition.real_indexes.at(0);
  const PageRef root = database->Pages().Get(index.root_page);
  ASSERT_EQ(root->Type(), static_cast<std::uint8_t>(PageType::kIndexNode));

  std::vector<std::vector<std::uint8_t>> keys;
  IndexCursor walk(database->Pages(), definition, index);
  walk.Seek();
  while (walk.Next())
    keys.push_back(walk.Entry().key);
  ASSERT_EQ(keys.size(), 6000u);
  ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end(), EntryBytesLess));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0 && CompareEntryBytes(keys[i], keys[i - 1]) == 0) continue;
    SCOPED_TRACE(i);
    IndexCursor cursor(database->Pages(), definition, index);
    cursor.Seek(keys[i]);
    ASSERT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.Entry().key, keys[i]);
    ExpectSeekPastFindsTheNextKey(cursor, keys, i);
  }
}

TEST(IndexReader, TextKeysFollowTheColumnSortOrder) {
  TableDefinition table;
  ColumnDefinition text;
  text.type = ColumnType::kText;
  text.number = 0;
  table.columns = {text};
  RealIndexDefinition index;
  index.columns = {{0, true}};
  Value value;
  value.kind = ValueKind::kText;
  value.bytes = "abc";
  // A null needs no collation: just the flag byte.
  EXPECT_EQ(EncodeIndexKey(table, index, {Value{}}, true), std::vector<std::uint8_t>{0x00});
  // "abc" in General Legacy, then the same in General (two bytes per letter).
  EXPECT_EQ(EncodeIndexKey(table, index, {value}, true),
            (std::vector<std::uint8_t>{0x7F, 0x4A, 0x4C, 0x4D, 0x01, 0x00}));
  table.columns[0].sort_version = 1;
  EXPECT_EQ(EncodeIndexKey(table, index, {value}, true),
            (std::vector<std::uint8_t>{0x7F, 0x0E, 0x02, 0x0E, 0x09, 0x0E, 0x0A, 0x01, 0x00}));
  // Descending: flag and body inverted, one more 0x00 after.
  index.columns[0].ascending = false;
  EXPECT_EQ(
      EncodeIndexKey(table, index, {value}, true),
      (std::vector<std::uint8_t>{0x80, 0xF1, 0xFD, 0xF1, 0xF6, 0xF1, 0xF5, 0xFE, 0xFF, 0x00}));
}

TEST(IndexReader, BinaryKeysAsAccessWritesThem) {
  // Bytes from the Binary indexes of an Access 2010 file; the empty value has no group at all.
  struct Case {
    std::string value;
    bool ascending;
    std::vector<std::uint8_t> key;
  };
  const Case cases[] = {
      {"", true, {0x7F}},
      {"", false, {0x80}},
      {"a", true, {0x7F, 0x61, 0, 0, 0, 0, 0, 0, 0, 0x01}},
      {"a", false, {0x80, 0x9E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
      {"abcdefgh", true, {0x7F, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x08}},
      {"abcdefghi",
       false,
       {0x80, 0x9E, 0x9D, 0x9C, 0x9B, 0x9A, 0x99, 0x98, 0x97, 0x09, 0x96, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFE}},
  };
  TableDefinition table;
  ColumnDefinition binary;
  binary.type = ColumnType::kBinary;
  binary.number = 0;
  table.columns = {binary};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value + (c.ascending ? " asc" : " desc"));
    RealIndexDefinition index;
    index.columns = {{0, c.ascending}};
    Value value;
    value.kind = ValueKind::kBinary;
    value.bytes = c.value;
    EXPECT_EQ(EncodeIndexKey(table, index, {value}, true), c.key);
    auto decoded = DecodeIndexKey(table, index, c.key, true);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].kind, ValueKind::kBinary);
    EXPECT_EQ(decoded[0].bytes, c.value);
  }
}

}  // namespace
}  // namespace vellutab::accessdb
