// The text keys Access wrote into the index pages of the sample files must equal the keys built
// from the rows those entries point at, in both sort orders.

#include <cstdio>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "accessdb/collation/text_key.h"
#include "accessdb/sample_files.h"
#include "accessdb/storage/database.h"
#include "accessdb/storage/index_reader.h"

namespace vellutab::accessdb {
namespace {

// Each byte becomes two uppercase hex digits and a blank, so {0x0A, 0xFF} gives "0A FF " with a
// trailing blank; the four-byte buffer holds the two digits, the blank and the terminator.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  char buffer[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ", b);
    out += buffer;
  }
  return out;
}

// Memo columns count as text as well, so an index over a memo column also gets a sort order at 64.
bool IsText(ColumnType type) {
  return type == ColumnType::kText || type == ColumnType::kMemo;
}

// Totals for one sort order over all samples; files holds the names of the samples that had at
// least one text index in that order, and the set keeps each name once.
struct Tally {
  std::size_t matched = 0;
  std::size_t differing = 0;
  std::set<std::string> files;
};

TEST(TextKeysOfRealFiles, EqualTheKeysAccessWrote) {
  auto samples = testing::SampleFiles();
  if (samples.empty()) GTEST_SKIP() << "no sample databases";
  std::map<SortOrder, Tally> tallies;
  for (const auto& file : samples) {
    SCOPED_TRACE(file.name);
    OpenOptions options;
    options.password = file.password;
    auto database = Database::Open(file.path, options);
    // Passed to EncodeIndexKey so that the built key follows the same file format as the stored
    // one.
    const bool ace = database->Header().is_ace;
    // System tables too: their name indexes are text keys written by the engine itself.
    std::vector<std::string> names;
    for (const auto& entry : database->Catalog()) {
      if (entry.BaseType() == 1) names.push_back(entry.name);
    }
    for (const auto& name : names) {
      auto table = database->OpenTable(name);
      const auto& definition = table->Definition();
      for (const auto& index : definition.real_indexes) {
        std::vector<std::size_t> positions;
        std::optional<SortOrder> order;
        for (const auto& index_column : index.columns) {
          const ColumnDefinition* column = definition.ColumnByNumber(index_column.column_number);
          ASSERT_NE(column, nullptr);
          // Turns the column pointer into its position in definition.columns, the position later
          // used to pick the value out of a read row.
          positions.push_back(static_cast<std::size_t>(column - definition.columns.data()));
          // With several text columns the last one's sort version decides; an index with no text
          // or memo column keeps an empty order and is skipped at 66.
          if (IsText(column->type)) order = SortOrderFromVersion(column->sort_version);
        }
        if (!order) continue;
        // operator[] creates a zeroed Tally the first time an order is seen.
        Tally& tally = tallies[*order];
        tally.files.insert(file.name);
        WalkIndex(database->Pages(), definition, index, [&](const IndexEntry& entry) {
          auto row = table->ReadRow(entry.row);
          EXPECT_TRUE(row.has_value());
          // An unreadable row is reported by the EXPECT above and counted in neither tally; the
          // callback returns true on this path as on every other.
          if (!row) return true;
          std::vector<Value> values;
          for (std::size_t position : positions)
            values.push_back((*row)[position]);
          // Values are gathered in the index's column order, not the table's.
          auto built = EncodeIndexKey(definition, index, values, ace);
          if (built == entry.key) {
            ++tally.matched;
          } else {
            ++tally.differing;
            std::string shown;
            // Each value's raw bytes are wrapped in brackets, so the values "ab" and "" print as
            // "[ab][]".
            for (const auto& value : values)
              shown += "[" + value.bytes + "]";
            ADD_FAILURE() << name << " index " << index.number << " " << shown << "\n  stored "
                          << Hex(entry.key) << "\n  built  " << Hex(built);
          }
          return true;
        });
      }
    }
  }
  for (const auto& [order, tally] : tallies) {
    // Any order other than kGeneral is labelled General Legacy.
    std::printf("%s: %zu text keys matched, %zu differ, in %zu files\n",
                order == SortOrder::kGeneral ? "General" : "General Legacy", tally.matched,
                tally.differing, tally.files.size());
  }
  // These two hold text indexes with rows, one in each order; none found means a broken walk.
  if (!testing::SamplePath("testV2003.mdb").empty()) {
    // operator[] inserts an empty Tally when no index of this order was walked, so matched is 0
    // and the check fails.
    EXPECT_GT(tallies[SortOrder::kGeneralLegacy].matched, 0u);
  }
  if (!testing::SamplePath("testV2010.accdb").empty()) {
    EXPECT_GT(tallies[SortOrder::kGeneral].matched, 0u);
  }
}

}  // namespace
}  // namespace vellutab::accessdb
