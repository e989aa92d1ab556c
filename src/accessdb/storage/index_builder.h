#pragma once

// Building an index B-tree from the rows of its table (page layout in index_reader.h): entries
// sorted by key and row pointer, packed into leaves linked left to right, then node levels of
// one entry per child (a copy of the child subtree's last entry plus the child page) with the
// rightmost child in the tail field, up to a single root. Prefix compression is not used (a
// prefix length of 0 is valid and what the engine itself writes on small pages).

#include <string>

#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/table_definition.h"

namespace vellutab::accessdb {

// Rebuilds real index `real_index` of `table` (named `table_name` in messages) from every live
// row, within the open transaction: the root keeps its page, the index's other pages are reused
// or given back, new ones are taken as needed, and the index's usage map lists exactly its
// pages. Updates the index's root page and unique entry count in `table`; the caller writes the
// definition. Raises Error, having changed nothing the caller cannot roll back, when a unique
// index would hold a key twice or a required index column is null:
//   Table "<t>": the value <v> is already in unique index "<index>".
//   Table "<t>": column "<c>" of index "<index>" cannot be empty.
void RebuildIndex(PageCache& cache, TableDefinition& table, const std::string& table_name,
                  std::size_t real_index, bool ace);

}  // namespace vellutab::accessdb
