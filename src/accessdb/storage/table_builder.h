#pragma once

// Making the pages of a new table: the definition (table_definition.h) with its columns laid out,
// one data page of usage-map rows (usage_map.h) — owned pages, free pages, one per real index,
// two per Memo / OLE column — and an empty root leaf per real index. Catalog rows are the
// caller's (catalog_writer.h).

#include <optional>

#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/table_definition.h"
#include "accessdb/storage/table_spec.h"

namespace vellutab::accessdb {

inline constexpr std::uint8_t kUserTableType = 0x4E;
inline constexpr std::uint8_t kSystemTableType = 0x53;

// The definition of a user table made of `request`: columns numbered in order with Access's flags
// (0x01 fixed, 0x02 updatable, 0x04 / 0x40 AutoNumber) and the file's text sort order; one real
// and one logical index per index of the request (primary keys flagged 0x89, unique 0x81, others
// 0x80). Raises Error naming the table and column for an empty, duplicate or over-long name, a
// Text or Binary length out of range, an AutoNumber on a type that has none, more than one
// AutoNumber, an index naming an unknown column, an index of more than 10 columns, a second
// primary key or a table of more than 255 columns.
TableDefinition DefineUserTable(const TableSpec& request, std::uint16_t sort_order,
                                std::uint8_t sort_version);

// Adds the real and logical index `request` describes to `table` (named `table_name` in messages):
// flags 0x89 for a primary key, 0x81 unique, 0x80 otherwise. Raises Error for an empty, over-long
// or taken name, no or more than 10 columns, an unknown column and a second primary key.
void DefineIndex(const std::string& table_name, TableDefinition& table, const IndexSpec& request);

// Assigns variable-table slots, fixed-area offsets and the column counts of `table` from its
// columns' numbers, types and flags.
void LayOutColumns(TableDefinition& table);

// Writes the pages of `table` within the open transaction: its definition at `definition_page`
// (a new page when none is given), its usage maps and index roots. Fills in the page, map
// pointers and roots of `table`.
void CreateTablePages(PageCache& cache, TableDefinition& table,
                      std::optional<PageNumber> definition_page = std::nullopt);

// Gives real index `real_index` of `table` (already in the definition) a usage-map row and an
// empty root leaf, within the open transaction; the caller writes the definition and fills the
// index (index_builder.h).
void CreateIndexPages(PageCache& cache, TableDefinition& table, std::size_t real_index);

// Gives back the pages of real index `real_index` of `table` and blanks its usage-map row; the
// caller takes it out of the definition.
void ReleaseIndexPages(PageCache& cache, const TableDefinition& table, std::size_t real_index);

// Gives back every page of the table at `definition_page` — data pages, index pages, definition
// pages — and blanks its usage-map rows, within the open transaction. Long values stay where
// they are (their pages are shared).
void ReleaseTablePages(PageCache& cache, PageNumber definition_page);

}  // namespace vellutab::accessdb
