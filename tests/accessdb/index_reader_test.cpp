// Every index of every sample table is walked; each entry must point at a live row whose column
// values equal the values decoded from the key.

#include "accessdb/storage/index_reader.h"

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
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

TEST(IndexReader, EntriesPointAtRowsWhoseValuesMatchTheirKeys) {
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
      for (const auto& index : definition.real_indexes) {
        SCOPED_TRACE(index.number);
        std::size_t entries = 0;
        WalkIndex(database->Pages(), definition, index, [&](const IndexEntry& entry) {
          ++entries;
          auto row = table->ReadRow(entry.row);
          EXPECT_TRUE(row.has_value());
          if (!row) return true;
          auto key = DecodeIndexKey(definition, index, entry.key, ace);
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
        if (index.IgnoresNulls()) {
          EXPECT_LE(entries, definition.row_count);
        } else {
          EXPECT_EQ(entries, definition.row_count);
        }
      }
    }
  }
  EXPECT_GT(compared, 0u);  // the samples do hold numeric keys; zero means the walk is broken
}

}  // namespace
}  // namespace vellutab::accessdb
