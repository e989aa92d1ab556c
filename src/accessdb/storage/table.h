#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/page_types.h"
#include "accessdb/storage/properties.h"
#include "accessdb/storage/row_layout.h"
#include "accessdb/storage/table_definition.h"
#include "accessdb/storage/value.h"

namespace vellutab::accessdb {

class Table;

// Walks the live rows of a table in storage order. Values are decoded on request, so a caller
// that needs two columns of a wide row pays for two. Valid while its table and page cache live.
class TableCursor {
 public:
  explicit TableCursor(const Table& table);

  // Moves to the next live row; false at the end. Deleted rows and the moved halves of overflow
  // rows are skipped.
  bool Next();

  // Where the current row is stored (the slot its index entries point at).
  RowPointer Position() const { return position_; }

  // Value of the current row's column at `column_index` (position in Definition().columns).
  Value Get(std::size_t column_index) const;

  // Every column of the current row.
  std::vector<Value> Row() const;

 private:
  bool LoadRow(RowPointer pointer);

  const Table& table_;
  std::vector<PageNumber> pages_;
  std::size_t page_index_ = 0;
  std::uint16_t next_slot_ = 0;
  PageRef page_;
  PageRef row_page_;  // the page holding the row's bytes (differs for overflow rows)
  std::optional<RowLayout> layout_;
  RowPointer position_;
};

// One table: its definition and access to its rows.
class Table {
 public:
  // `cache` is not owned and must outlive the table. `properties` is the catalog's LvProp blob.
  Table(PageCache& cache, TableDefinition definition, std::string name,
        std::string properties = {});

  const std::string& Name() const { return name_; }
  const TableDefinition& Definition() const { return definition_; }
  PageCache& Pages() const { return cache_; }

  // A cursor over every live row.
  TableCursor Scan() const { return TableCursor(*this); }

  // The row stored at `pointer` (overflow followed), all columns; nothing when that slot holds a
  // deleted row. Raises the damaged-file error on a bad pointer.
  std::optional<std::vector<Value>> ReadRow(RowPointer pointer) const;

  // Position in Definition().columns of the column with this name (ASCII case ignored).
  std::optional<std::size_t> ColumnIndex(std::string_view name) const;

  // The table's and its columns' properties (Required, DefaultValue, Description, ...); the
  // table's own block has an empty name. Raises the damaged-file error on a malformed blob.
  std::vector<PropertyBlock> Properties() const;

  // Pages the table's owned-pages map lists, in file order. Some may since have been given back
  // (other page types, other owners); IsOwnDataPage tells.
  std::vector<PageNumber> OwnedPages() const;

  // True when `page` is a data page holding this table's rows.
  bool IsOwnDataPage(const Page& page) const;

 private:
  PageCache& cache_;
  TableDefinition definition_;
  std::string name_;
  std::string properties_;
};

}  // namespace vellutab::accessdb
