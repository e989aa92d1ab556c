#pragma once

// Keeping an index B-tree right one entry at a time (page layout in index_reader.h, whole-tree
// builds in index_builder.h). An insert goes down to its leaf and puts the entry in order; a
// full page splits, its left half moving to a new page that takes an entry in the parent, up
// to the root, which keeps its page and gains a level. A delete takes the entry out; a page
// left empty leaves its chain and its parent. Every node entry stays a copy of its child's last
// entry, the rightmost child of a node with two or more children sits in the tail field, and
// the index's usage map lists its pages.

#include <cstdint>
#include <string>

#include "accessdb/storage/index_page.h"
#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/table_definition.h"
#include "accessdb/storage/value.h"

namespace vellutab::accessdb {

// Adds `entry` (leaf entry bytes, see LeafEntry) whose first `key_size` bytes are its key to
// real index `real_index` of `table`, within the open transaction. Returns true when no entry
// with the same key was there (the index's distinct-key count grows). When the index is unique
// and `counts_as_duplicate` (the key has a non-null column), an equal key raises
// DuplicateKeyError (index_entry.h) naming `key_values`, before anything changed.
bool InsertIndexEntry(PageCache& cache, const TableDefinition& table, const std::string& table_name,
                      std::size_t real_index, const IndexEntryBytes& entry, std::size_t key_size,
                      bool counts_as_duplicate, const std::vector<Value>& key_values);

// Takes `entry` out of real index `real_index`, within the open transaction. Returns true when
// no other entry with the same key remains (the distinct-key count drops). Raises the damaged-
// file error when the index does not hold the entry.
bool RemoveIndexEntry(PageCache& cache, const TableDefinition& table, std::size_t real_index,
                      const IndexEntryBytes& entry, std::size_t key_size);

}  // namespace vellutab::accessdb
