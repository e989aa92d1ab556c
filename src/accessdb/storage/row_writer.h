#pragma once

// Adding and deleting rows of a table: the row goes into the table's last data page when it fits,
// otherwise into a new data page (layout in data_page.h) entered in the table's owned-pages and
// free-space maps (usage_map.h); the definition's row count and AutoNumber counter
// (table_definition.h) follow.

#include <cstdint>
#include <span>
#include <string>

#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/page_types.h"
#include "accessdb/storage/table_definition.h"
#include "accessdb/storage/value.h"

namespace vellutab::accessdb {

// Every change keeps the table's indexes entry by entry (index_writer.h); their keys depend on
// the file's format, which `ace` gives.

// Inserts `values` (one per column, in column-number order) into the table of `table` (as read
// from its pages now), within the cache's open transaction. AutoNumber columns get the
// next counter value unless a positive Long is given, which is stored and moves the counter on;
// Memo / OLE Object values over 64 bytes go to LVAL rows (one row up to 3816 bytes, a chain
// beyond). Returns where the row went. A refused row may leave long values and index entries
// behind: callers run each row as a statement (Database does). Each index gets the row's entry and
// the definition's distinct-key counts follow. Raises Error for a value that does not fit its
// column, a row larger than a page, a page map that cannot take another page, a key a unique index
// holds already and a null in a primary key (index_entry.h has the texts).
RowPointer InsertRow(PageCache& cache, const std::string& table_name, const TableDefinition& table,
                     std::span<const Value> values, bool ace);

// Deletes the row at `row` (as a table cursor reports it) from the same kind of table, within the
// open transaction: its slot, and the slot its content moved to, are marked deleted (0x8000 and
// 0x4000) and the row
// count drops; its index entries go. The space stays where it is until the file is compacted.
// Raises Error for a pointer that names no live row of this table.
void DeleteRow(PageCache& cache, const std::string& table_name, const TableDefinition& table,
               RowPointer row, bool ace);

// Replaces the values of the row at `row` in the same kind of table; AutoNumber columns keep
// their stored values. A row that still fits where it is stored is overwritten there (padded to
// its old size); a grown row moves to a new slot and its own slot points there (0x4000), so the
// row keeps its pointer. Index entries whose key changed are replaced. Raises Error as
// InsertRow and DeleteRow do.
void UpdateRow(PageCache& cache, const std::string& table_name, const TableDefinition& table,
               RowPointer row, std::span<const Value> values, bool ace);

}  // namespace vellutab::accessdb
