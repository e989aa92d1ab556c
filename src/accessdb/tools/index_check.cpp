/*
 * Checks each index against the rows it should hold. For every catalog table with real indexes, it
 * reads all rows and their positions once. For each index it then builds the leaf entries those
 * rows should produce, using RowKey and LeafEntry, and walks the index to collect the entries
 * actually stored. The two lists are compared as sorted byte lists. Each mismatch, and each index
 * whose keys cannot be built, becomes one line of text; PrintCheck does not count lines containing
 * ": not checked: " against the file.
 */
#include "accessdb/tools/index_check.h"

#include <algorithm>

#include "accessdb/storage/index_entry.h"
#include "accessdb/storage/index_reader.h"
#include "platform/error.h"

namespace vellutab::accessdb {

namespace {

std::string Where(const std::string& table, const TableDefinition& definition, std::size_t index) {
  // Every message starts with this prefix, which ends in ": " as the not-checked marker relies on.
  return "Table \"" + table + "\", index \"" + IndexName(definition, index) + "\": ";
}

}  // namespace

std::vector<std::string> CheckIndexes(Database& database) {
  std::vector<std::string> problems;
  const bool ace = database.Header().is_ace;
  for (const auto& entry : database.Catalog()) {
    if (entry.BaseType() != static_cast<std::int16_t>(ObjectType::kTable)) continue;
    auto table = database.OpenTable(entry.name);
    const TableDefinition& definition = table->Definition();
    if (definition.real_indexes.empty()) continue;
    std::vector<std::vector<Value>> rows;
    std::vector<RowPointer> positions;
    for (TableCursor cursor = table->Scan(); cursor.Next();) {
      // rows and positions are parallel: positions[r] is where rows[r] was read. Both are reused
      // for every index of the table.
      rows.push_back(cursor.Row());
      positions.push_back(cursor.Position());
    }
    for (std::size_t i = 0; i < definition.real_indexes.size(); ++i) {
      std::vector<IndexEntryBytes> expected, found;
      try {
        for (std::size_t r = 0; r < rows.size(); ++r) {
          // A row for which RowKey yields nothing adds no expected entry.
          auto key = RowKey(definition, entry.name, i, rows[r], ace);
          if (key) expected.push_back(LeafEntry(key->key, positions[r]));
        }
      } catch (const Error& error) {
        // Keys this engine cannot build (complex columns, unknown collations) are not checked.
        problems.push_back(Where(entry.name, definition, i) + "not checked: " + error.what());
        // Only this index is skipped; the table's other indexes are still checked.
        continue;
      }
      WalkIndex(database.Pages(), definition, definition.real_indexes[i],
                [&](const IndexEntry& index_entry) {
                  found.push_back(LeafEntry(index_entry.key, index_entry.row));
                  return true;
                });
      // Both lists are sorted with the same ordering, so the comparison ignores the order in which
      // the walk returned entries.
      std::sort(expected.begin(), expected.end(), EntryBytesLess);
      std::vector<IndexEntryBytes> sorted_found = found;
      std::sort(sorted_found.begin(), sorted_found.end(), EntryBytesLess);
      // The size test is needed because std::equal with three iterators reads only expected.size()
      // entries of the found list.
      bool same =
          sorted_found.size() == expected.size() &&
          std::equal(expected.begin(), expected.end(), sorted_found.begin(),
                     [](const auto& a, const auto& b) { return CompareEntryBytes(a, b) == 0; });
      if (same) continue;
      std::vector<IndexEntryBytes> missing, extra;
      // On sorted lists, set_difference counts duplicates: an entry stored twice but expected once
      // counts once as extra.
      std::set_difference(expected.begin(), expected.end(), sorted_found.begin(),
                          sorted_found.end(), std::back_inserter(missing), EntryBytesLess);
      std::set_difference(sorted_found.begin(), sorted_found.end(), expected.begin(),
                          expected.end(), std::back_inserter(extra), EntryBytesLess);
      // The first count is the raw number of entries walked, duplicates included.
      problems.push_back(Where(entry.name, definition, i) + std::to_string(found.size()) +
                         " entries for " + std::to_string(expected.size()) + " keyed rows; " +
                         std::to_string(missing.size()) + " missing, " +
                         std::to_string(extra.size()) + " that no row has.");
    }
  }
  return problems;
}

}  // namespace vellutab::accessdb
