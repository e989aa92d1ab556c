// Indexes this engine grows row by row keep the shape Access reads: on every level the pages are
// chained both ways in key order, a node entry holds the last entry of its child's subtree (after
// deletions, at least an entry between that one and the next subtree's first), and the leaves
// hold every row's entry once, ascending.

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
#include "accessdb/storage/index_end_marks.h"
#include "accessdb/storage/index_page.h"
#include "accessdb/storage/new_database.h"
#include "accessdb/tools/index_check.h"
#include "sample_files.h"

namespace vellutab::accessdb {
namespace {

struct TreeWalk {
  bool exact_keys = true;  // node entries hold exactly their subtree's last entry
  std::vector<std::vector<PageNumber>> levels;  // the pages of each level, in key order
  std::vector<IndexEntryBytes> entries;         // the leaf entries, in key order
  // Node keys with the number of leaf entries up to their subtree's end: bounds to check.
  std::vector<std::pair<IndexEntryBytes, std::size_t>> bounds;
};

// Walks the tree under `page` at `depth`; returns the last leaf entry of the subtree.
IndexEntryBytes Walk(PageCache& pages, PageNumber page, std::size_t depth, TreeWalk& walk) {
  std::vector<std::vector<PageNumber>>& levels = walk.levels;
  std::vector<IndexEntryBytes>& entries = walk.entries;
  constexpr std::size_t kChildSize = 4;
  const PageRef ref = pages.Get(page);
  EXPECT_TRUE(IndexEndMarks().Read(*ref)) << "entries of page " << page << " are not whole";
  if (levels.size() <= depth) levels.resize(depth + 1);
  levels[depth].push_back(page);
  const std::vector<IndexEntryBytes> stored = ReadIndexEntries(*ref);
  if (ref->Type() == static_cast<std::uint8_t>(PageType::kIndexLeaf)) {
    EXPECT_FALSE(stored.empty()) << "leaf " << page << " is empty";
    entries.insert(entries.end(), stored.begin(), stored.end());
    return stored.empty() ? IndexEntryBytes{} : stored.back();
  }
  EXPECT_EQ(ref->Type(), static_cast<std::uint8_t>(PageType::kIndexNode));
  IndexEntryBytes last;
  for (const IndexEntryBytes& entry : stored) {
    const IndexEntryBytes key(entry.begin(), entry.end() - kChildSize);
    PageNumber child = 0;
    for (std::size_t k = entry.size() - kChildSize; k < entry.size(); ++k)
      child = (child << 8) | entry[k];
    last = Walk(pages, child, depth + 1, walk);
    if (walk.exact_keys) {
      EXPECT_EQ(key, last) << "node " << page << " holds another key than its child " << child
                           << " ends with";
    }
    walk.bounds.emplace_back(key, entries.size());
  }
  if (const PageNumber tail = ReadIndexLinks(*ref).tail; tail != 0) {
    last = Walk(pages, tail, depth + 1, walk);
  }
  return last;
}

// Checks the shape of the only index of table "T" and that it holds an entry for every row.
void ExpectWellFormedIndex(Database& database, std::size_t rows, bool exact_keys) {
  auto table = database.OpenTable("T");
  const RealIndexDefinition& index = table->Definition().real_indexes.at(0);
  TreeWalk walk;
  walk.exact_keys = exact_keys;
  Walk(database.Pages(), index.root_page, 0, walk);
  const auto& [levels, entries] = std::tie(walk.levels, walk.entries);
  for (const auto& [key, end] : walk.bounds) {
    EXPECT_GE(CompareEntryBytes(key, entries.at(end - 1)), 0) << "a node key below its subtree";
    if (end < entries.size()) {
      EXPECT_LT(CompareEntryBytes(key, entries[end]), 0) << "a node key above the next subtree";
    }
  }
  EXPECT_GE(levels.size(), 3u) << "too few rows to split nodes";
  for (std::size_t depth = 0; depth < levels.size(); ++depth) {
    const std::vector<PageNumber>& level = levels[depth];
    for (std::size_t i = 0; i < level.size(); ++i) {
      const IndexPageLinks links = ReadIndexLinks(*database.Pages().Get(level[i]));
      EXPECT_EQ(links.prev, i == 0 ? 0 : level[i - 1]) << "page " << level[i];
      EXPECT_EQ(links.next, i + 1 == level.size() ? 0 : level[i + 1]) << "page " << level[i];
    }
  }
  EXPECT_EQ(entries.size(), rows);
  EXPECT_TRUE(std::adjacent_find(entries.begin(), entries.end(),
                                 [](const auto& a, const auto& b) {
                                   return CompareEntryBytes(a, b) >= 0;
                                 }) == entries.end())
      << "leaf entries out of order";
  EXPECT_EQ(CheckIndexes(database), std::vector<std::string>{});
}

Value Text(std::string text) {
  Value value;
  value.kind = ValueKind::kText;
  value.bytes = std::move(text);
  return value;
}

TEST(IndexWriter, TreesKeepTheirShapeWhateverOrderKeysArriveIn) {
  // Long keys fill pages with few rows; "rising" fills leaves to the brim, "falling" splits
  // every leaf at its start, "random" anywhere, with every key about three times.
  const std::vector<std::string> orders = {"rising", "falling", "random"};
  for (const std::string& order : orders) {
    SCOPED_TRACE(order);
    testing::TempFolder folder;
    const std::string path = folder.Path() + "/index.mdb";
    CreateDatabaseFile(path, {FileFormat::kJet4, ""});
    auto database = Database::OpenForWriting(path);
    database->CreateTable(
        {"T", {{"Name", ColumnType::kText, 200}}, {{"ByName", {"Name"}, {}, false, false}}});
    constexpr int kRows = 8000;
    std::mt19937 random(11);
    std::vector<RowPointer> rows;
    for (int i = 0; i < kRows; ++i) {
      const int key = order == "rising"    ? i
                      : order == "falling" ? kRows - i
                                           : static_cast<int>(random() % (kRows / 3));
      char digits[16];
      std::snprintf(digits, sizeof digits, "%08d", key);
      rows.push_back(
          database->InsertRow("T", std::vector<Value>{Text(std::string(120, 'k') + digits)}));
      // A group commit now and then, as a load makes them.
      if (i % 1000 == 999) database->Commit();
    }
    database->Commit();
    {
      SCOPED_TRACE("inserted");
      ExpectWellFormedIndex(*database, kRows, true);
    }
    // Rows deleted throughout, then as many added again.
    for (std::size_t i = 0; i < rows.size(); i += 3)
      database->DeleteRow("T", rows[i]);
    std::size_t deleted = (rows.size() + 2) / 3;
    for (std::size_t i = 0; i < deleted; ++i) {
      database->InsertRow("T", std::vector<Value>{Text(std::string(120, 'k') + std::to_string(i))});
    }
    database->Commit();
    ExpectWellFormedIndex(*database, kRows, false);
  }
}

}  // namespace
}  // namespace vellutab::accessdb
