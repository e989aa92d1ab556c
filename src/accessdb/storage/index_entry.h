#pragma once

// What one row contributes to one index: its key (index_reader.h encodes it) and the leaf entry
// that points at the row; and the errors an index raises about them.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "accessdb/storage/index_page.h"
#include "accessdb/storage/table_definition.h"
#include "accessdb/storage/value.h"
#include "platform/error.h"

namespace vellutab::accessdb {

struct RowIndexKey {
  std::vector<std::uint8_t> key;
  std::vector<Value> values;  // of the index's columns, for messages
  bool all_null = false;      // such keys never count as duplicates
};

// The key of `row` (one value per column, in the order of table.columns) in real index
// `real_index`; nothing when the index ignores nulls and every one of its columns is null.
// Raises Error when a required index (primary keys) meets a null:
//   Table "<t>": column "<c>" of index "<index>" cannot be empty.
std::optional<RowIndexKey> RowKey(const TableDefinition& table, const std::string& table_name,
                                  std::size_t real_index, std::span<const Value> row, bool ace);

// Leaf entry bytes: the key, the row's page (3 bytes big-endian) and its row number.
IndexEntryBytes LeafEntry(std::span<const std::uint8_t> key, RowPointer row);

// The name of the logical index backed by real index `real_index` ("#<n>" when none).
std::string IndexName(const TableDefinition& table, std::size_t real_index);

// Table "<t>": the value <v> is already in unique index "<index>".
Error DuplicateKeyError(const TableDefinition& table, const std::string& table_name,
                        std::size_t real_index, const std::vector<Value>& values);

}  // namespace vellutab::accessdb
