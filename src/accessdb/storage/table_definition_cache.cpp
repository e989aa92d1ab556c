/*
 * Keeps parsed table definitions by first page and reuses one for as long as its definition pages
 * are unchanged, apart from the counters that change as rows are written. Get checks a cached
 * entry with StillHolds and refreshes its row count, AutoNumber values and per-index unique-entry
 * counts with ReadCounters. Otherwise it reads the definition afresh and keeps the bytes of every
 * definition page for the next comparison. The `properties` text is used only when an entry is
 * built, to set calculated columns' result types.
 */
#include "accessdb/storage/table_definition_cache.h"

#include <algorithm>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/properties.h"

namespace vellutab::accessdb {
namespace {

// The counters at the start of the table header: row count, last AutoNumber, its increment, the
// last complex AutoNumber.
constexpr std::size_t kHeaderCountersEnd = kTdefComplexAutoNumberOffset + 4;

// The end of the real-index counter blocks on the first page.
std::size_t IndexCountersEnd(const TableDefinition& definition) {
  // For example, with 3 real indexes the counters end at 63 + 3 × 12 = 99, so they occupy bytes
  // 63–98.
  return kTdefBodyOffset + definition.real_indexes.size() * kRealIndexCounterSize;
}

// Compares bytes [from, to) of both spans; the caller has already checked that the sizes are
// equal.
bool SameRange(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::size_t from,
               std::size_t to) {
  return std::equal(a.begin() + static_cast<std::ptrdiff_t>(from),
                    a.begin() + static_cast<std::ptrdiff_t>(to),
                    b.begin() + static_cast<std::ptrdiff_t>(from));
}

}  // namespace

const TableDefinition& TableDefinitionCache::Get(PageCache& cache, PageNumber page,
                                                 std::string_view properties) {
  if (auto found = entries_.find(page); found != entries_.end()) {
    if (StillHolds(cache, found->second)) {
      ReadCounters(*cache.Get(page), found->second.definition);
      return found->second.definition;
    }
    // A changed definition is dropped and read again below.
    entries_.erase(found);
  }
  Entry entry;
  entry.definition = ReadTableDefinition(cache, page);
  SetCalculatedResultTypes(entry.definition, properties);
  for (PageNumber number : entry.definition.definition_pages)
    entry.pages.push_back(cache.Get(number)->bytes);
  return entries_.emplace(page, std::move(entry)).first->second.definition;
}

bool TableDefinitionCache::StillHolds(PageCache& cache, const Entry& entry) {
  const auto& numbers = entry.definition.definition_pages;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    PageRef now = cache.Get(numbers[i]);
    const std::span<const std::uint8_t> was = entry.pages[i];
    if (now->bytes.size() != was.size()) return false;
    if (i > 0) {
      // Continuation pages hold no counters here, so they must match byte for byte.
      if (!std::equal(was.begin(), was.end(), now->bytes.begin())) return false;
      continue;
    }
    // Counters running onto a continuation page (hundreds of indexes): read every time.
    const std::size_t counters_end = IndexCountersEnd(entry.definition);
    if (counters_end > was.size()) return false;
    // The only skipped ranges are bytes 16–31 and the counter blocks from 63. Everything else must
    // match, including the counts, map pointers and next-page pointer.
    if (!SameRange(was, now->bytes, 0, kTdefRowCountOffset) ||
        !SameRange(was, now->bytes, kHeaderCountersEnd, kTdefBodyOffset) ||
        !SameRange(was, now->bytes, counters_end, was.size())) {
      return false;
    }
  }
  return true;
}

void TableDefinitionCache::ReadCounters(const Page& first, TableDefinition& definition) {
  const ByteReader reader(first.bytes, first.number);
  definition.row_count = reader.U32(kTdefRowCountOffset);
  definition.last_autonumber = reader.U32(kTdefAutoNumberOffset);
  definition.autonumber_increment = reader.U32(kTdefAutoIncrementOffset);
  definition.last_complex_autonumber = reader.U32(kTdefComplexAutoNumberOffset);
  // Only first-page offsets are read here. StillHolds rejects a cached entry whose counters run
  // past the first page, so these reads stay within it.
  for (std::size_t i = 0; i < definition.real_indexes.size(); ++i) {
    definition.real_indexes[i].unique_entry_count =
        reader.U32(kTdefBodyOffset + i * kRealIndexCounterSize + 4);
  }
}

}  // namespace vellutab::accessdb
