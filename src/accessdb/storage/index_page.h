#pragma once

// One index page (layout in index_reader.h) as a list of whole entries: the reading side restores
// the prefix every entry after the first shares with the first; the writing side stores entries
// whole (prefix length 0) with their end bits and the free-space count.

#include <cstdint>
#include <span>
#include <vector>

#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/page_types.h"

namespace vellutab::accessdb {

// Bytes an index page has for entries (4096 − 480; the end bitmap covers them all).
inline constexpr std::size_t kIndexEntryArea = 3616;

using IndexEntryBytes = std::vector<std::uint8_t>;

// Unsigned byte order of entries and keys (shorter first on a common prefix): <0, 0 or >0.
int CompareEntryBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

inline bool EntryBytesLess(const IndexEntryBytes& a, const IndexEntryBytes& b) {
  return CompareEntryBytes(a, b) < 0;
}

// The entries of an index page, prefixes restored. Raises the damaged-file error on an entry with
// no bytes or a prefix longer than the first entry.
std::vector<IndexEntryBytes> ReadIndexEntries(const Page& page);

// The entries of an index page read one at a time into one buffer, for walks that look at each
// entry once and keep none: no allocation per entry. The page must outlive the reader.
class IndexEntryReader {
 public:
  // Raises the damaged-file error as ReadIndexEntries does.
  explicit IndexEntryReader(const Page& page);

  std::size_t Count() const { return ends_.size(); }
  // Entry `i` (prefix restored), valid until the next call.
  std::span<const std::uint8_t> Entry(std::size_t i);

 private:
  const Page& page_;
  std::size_t prefix_length_ = 0;
  std::vector<std::uint16_t> ends_;  // offset past each entry's stored bytes
  std::vector<std::uint8_t> buffer_;
};

struct IndexPageLinks {
  PageNumber prev = 0;
  PageNumber next = 0;
  PageNumber tail = 0;  // node pages: the rightmost child
};

// Overwrites `page` with an index page of `type` (kIndexLeaf or kIndexNode) of the table at
// `table_page`, holding `entries` (at most kIndexEntryArea bytes in all).
void WriteIndexPage(Page& page, PageType type, PageNumber table_page, const IndexPageLinks& links,
                    const std::vector<IndexEntryBytes>& entries);

// WriteIndexPage for entries given as one run of bytes: `ends` holds the offset in `bytes` just
// past each entry, ascending, the last one bytes.size() (at most kIndexEntryArea).
void WriteIndexPageRun(Page& page, PageType type, PageNumber table_page,
                       const IndexPageLinks& links, std::span<const std::uint8_t> bytes,
                       std::span<const std::size_t> ends);

// The links stored on an index page.
IndexPageLinks ReadIndexLinks(const Page& page);

}  // namespace vellutab::accessdb
