#pragma once

// The entry-end bitmap of an index page whose entries are stored whole (prefix length 0). Entries
// are found by their byte offsets: a mark at offset e ends one entry and starts the next, so a
// search reads only the bitmap words it passes instead of listing every end first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "accessdb/storage/index_layout.h"
#include "accessdb/storage/page_cache.h"

namespace vellutab::accessdb {

class IndexEndMarks {
 public:
  // Reads the marks of `page`. False when the page uses prefix compression, has an empty entry,
  // or its marks disagree with its free-space count.
  bool Read(const Page& page);

  // Just past the last entry (kIndexEntriesOffset on an empty page).
  std::size_t UsedEnd() const { return used_end_; }
  // The end of the entry that starts at `start` (below UsedEnd()).
  std::size_t EndOf(std::size_t start) const;
  // The start of the entry that holds the byte at `offset` (below UsedEnd()).
  std::size_t StartOf(std::size_t offset) const;
  // The start of the first entry, less its last `trim` bytes, that is not below `target`;
  // UsedEnd() when there is none. Entries must ascend.
  std::size_t LowerBound(const Page& page, std::span<const std::uint8_t> target,
                         std::size_t trim) const;

  // Writes the bitmap of `page` for `size` bytes of a new entry put at `start` (an entry start or
  // UsedEnd()): the ends up to `start` stay, the later ones move up by `size`, the new entry's
  // end is marked and every other bit is cleared.
  void MarkInserted(Page& page, std::size_t start, std::size_t size) const;

 private:
  static constexpr std::size_t kBytes = kIndexEntriesOffset - kIndexBitmapOffset;
  static constexpr std::size_t kWords = (kBytes + 7) / 8;

  std::array<std::uint64_t, kWords> words_{};
  std::size_t word_count_ = 0;
  std::size_t used_end_ = kIndexEntriesOffset;
};

}  // namespace vellutab::accessdb
