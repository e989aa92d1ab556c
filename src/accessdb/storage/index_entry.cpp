/*
 * Builds the key that one real index stores for a table row, and formats key values for error
 * messages. RowKey finds each index column's row slot by column number and enforces required
 * columns. It hands the values to EncodeIndexKey, and LeafEntry appends the row pointer to the
 * result. IndexName and DuplicateKeyError build the names and texts that index errors quote.
 */
#include "accessdb/storage/index_entry.h"

#include <algorithm>
#include <cstdio>

#include "accessdb/storage/index_reader.h"

namespace vellutab::accessdb {

namespace {

std::string ValueText(const Value& value) {
  switch (value.kind) {
    case ValueKind::kNull:
      return "Null";
    case ValueKind::kText:
      return "\"" + value.bytes + "\"";
    case ValueKind::kBoolean:
    case ValueKind::kInteger:
      return std::to_string(value.integer);
    case ValueKind::kCurrency:
      // Currency is held scaled by 10000, and std::to_string prints six decimals: an integer of
      // 12345 shows as "1.234500".
      return std::to_string(static_cast<double>(value.integer) / 10000.0);
    case ValueKind::kSingle:
    case ValueKind::kDouble:
    case ValueKind::kDateTime: {
      char text[32];
      // %.15g gives up to 15 significant digits and drops trailing zeros, so 2.5 prints as "2.5".
      std::snprintf(text, sizeof text, "%.15g", value.real);
      return text;
    }
    case ValueKind::kDecimal:
      return DecimalToText(value.decimal);
    case ValueKind::kGuid:
      return GuidToText(value.bytes);
    // Other kinds are shown only by their byte count, e.g. "(16 bytes)".
    default:
      return "(" + std::to_string(value.bytes.size()) + " bytes)";
  }
}

std::string KeyText(const std::vector<Value>& values) {
  // A single value is shown bare; several are joined in parentheses, e.g. (1, "a").
  if (values.size() == 1) return ValueText(values[0]);
  std::string text = "(";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += ValueText(values[i]);
  }
  return text + ")";
}

}  // namespace

std::optional<RowIndexKey> RowKey(const TableDefinition& table, const std::string& table_name,
                                  std::size_t real_index, std::span<const Value> row, bool ace) {
  const RealIndexDefinition& index = table.real_indexes[real_index];
  RowIndexKey key;
  key.all_null = true;
  key.values.reserve(index.columns.size());
  for (const auto& index_column : index.columns) {
    // Row values follow the order of table.columns, so the row is indexed by the column's position
    // in that vector, not by its number.
    auto it = std::find_if(table.columns.begin(), table.columns.end(),
                           [&](const auto& c) { return c.number == index_column.column_number; });
    if (it == table.columns.end() ||
        static_cast<std::size_t>(it - table.columns.begin()) >= row.size()) {
      throw Error("Table \"" + table_name + "\": index \"" + IndexName(table, real_index) +
                  "\" names a column the table does not have.");
    }
    const Value& value = row[static_cast<std::size_t>(it - table.columns.begin())];
    if (!value.IsNull()) {
      key.all_null = false;
    } else if (index.IsRequired() && it->type != ColumnType::kBoolean) {
      throw Error("Table \"" + table_name + "\": column \"" + it->name + "\" of index \"" +
                  IndexName(table, real_index) + "\" cannot be empty.");
    }
    key.values.push_back(value);
  }
  // The row is left out only when every column is null and the index ignores nulls; a partly null
  // key is still encoded.
  if (key.all_null && index.IgnoresNulls()) return std::nullopt;
  key.key = EncodeIndexKey(table, index, key.values, ace);
  return key;
}

IndexEntryBytes LeafEntry(std::span<const std::uint8_t> key, RowPointer row) {
  IndexEntryBytes bytes;
  bytes.reserve(key.size() + 4);
  bytes.assign(key.begin(), key.end());
  // The page goes in three big-endian bytes, keeping only its low 24 bits, followed by the row
  // byte. Example: page 0x012345, row 7 gives 01 23 45 07.
  bytes.push_back(static_cast<std::uint8_t>(row.page >> 16));
  bytes.push_back(static_cast<std::uint8_t>(row.page >> 8));
  bytes.push_back(static_cast<std::uint8_t>(row.page));
  bytes.push_back(row.row);
  return bytes;
}

std::string IndexName(const TableDefinition& table, std::size_t real_index) {
  for (const auto& logical : table.logical_indexes) {
    if (logical.real_index == real_index) return logical.name;
  }
  // When no logical index uses this real index, the name is its number, e.g. "#2".
  return "#" + std::to_string(real_index);
}

Error DuplicateKeyError(const TableDefinition& table, const std::string& table_name,
                        std::size_t real_index, const std::vector<Value>& values) {
  return Error("Table \"" + table_name + "\": the value " + KeyText(values) +
               " is already in unique index \"" + IndexName(table, real_index) + "\".");
}

}  // namespace vellutab::accessdb
