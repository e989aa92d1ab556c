#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/table_definition.h"

namespace vellutab::accessdb {

// Table definitions parsed once and kept across row operations. Every row written changes the
// counters of its table's definition (row count, AutoNumbers, an index's distinct keys), so a
// kept definition is checked against the pages on every use: when they differ anywhere but in
// those counters it is parsed again, otherwise only the counters are read afresh. The check makes
// the cache safe through rollbacks and any other change made to the pages.
class TableDefinitionCache {
 public:
  // The definition starting at TDEF page `page`, as ReadTableDefinition reads it, with the
  // result types of calculated columns from the table's property blob `properties`. Valid until
  // the next call or Clear.
  const TableDefinition& Get(PageCache& cache, PageNumber page, std::string_view properties);
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    TableDefinition definition;
    // The bytes of the definition pages when it was parsed (copies: a dirty page changes in
    // place under every reference to it).
    std::vector<std::vector<std::uint8_t>> pages;
  };

  // True when the pages still hold `entry`'s definition, counters aside.
  static bool StillHolds(PageCache& cache, const Entry& entry);
  static void ReadCounters(const Page& first, TableDefinition& definition);

  std::unordered_map<PageNumber, Entry> entries_;
};

}  // namespace vellutab::accessdb
