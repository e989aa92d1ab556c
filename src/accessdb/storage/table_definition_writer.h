#pragma once

// Writing table definitions: the inverse of ReadTableDefinition (layout in table_definition.h).
// A definition longer than a page continues on further TDEF pages, each repeating the 8-byte
// page header; its free-space field is page size − bytes used − 8, as Access fills it.

#include <cstdint>
#include <vector>

#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/table_definition.h"

namespace vellutab::accessdb {

// The logical bytes of `table` as ReadTableDefinition reads them back: page header (next page
// left 0), table header with the definition length, and the body with columns in column-number
// order and the long-value maps ended by 0xFFFF.
std::vector<std::uint8_t> EncodeTableDefinition(const TableDefinition& table);

// Stores `table` on its definition pages within the open transaction. The first is
// `table.page`; continuation pages are taken (AllocatePage) or given back (FreePage) as the
// length needs, and `table.definition_pages` is updated to match.
void WriteTableDefinition(PageCache& cache, TableDefinition& table);

}  // namespace vellutab::accessdb
