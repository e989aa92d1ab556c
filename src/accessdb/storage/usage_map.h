#pragma once

// Usage maps: which pages belong to a table, index or long-value column (mdbtools HACKING "Page
// Usage Bitmaps"; Jackcess UsageMap). A map is a row on a data page; its first byte is the kind:
//
//   inline map (0x00)                    reference map (0x01)
//   offset size meaning                  offset size meaning
//   0      1    0x00                     0      1    0x01
//   1      4    first page covered       1      4*k  page numbers of bitmap pages (type 0x05);
//   5      n    bitmap, bit i (LSB first)            slot j covers pages j*(page size-4)*8 on,
//               = page (first + i)                   bitmap from byte 4 of that page
//
// In table maps a set bit means "in use by the owner"; page 1 holds the file's global map, where a
// set bit means "free".

#include <cstdint>
#include <optional>
#include <vector>

#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/page_types.h"

namespace vellutab::accessdb {

inline constexpr std::uint8_t kInlineMap = 0x00;
inline constexpr std::uint8_t kReferenceMap = 0x01;
inline constexpr std::size_t kInlineMapStartOffset = 1;
inline constexpr std::size_t kInlineMapBitmapOffset = 5;  // kind (1) + first page (4)
inline constexpr std::size_t kBitmapPageHeader = 4;

// The pages whose bits are set in the map stored at `map_row`, ascending. Pages past the end of
// the file are left out. Raises the damaged-file error on a malformed map.
std::vector<PageNumber> ReadUsageMap(PageCache& cache, RowPointer map_row);

// The last page of ReadUsageMap's list without building it; nothing for an empty map.
std::optional<PageNumber> LastPageInUsageMap(PageCache& cache, RowPointer map_row);

// True when AddToUsageMap can record `page` in the map at `map_row`: an inline map whose window
// reaches it, or a reference map (or an inline map turned into one) with a slot for it.
bool UsageMapCanHold(PageCache& cache, RowPointer map_row, PageNumber page);

// Sets the bit of `page` in the map at `map_row`, within the open transaction. An inline map
// whose window cannot reach the page is rewritten in place as a reference map carrying the same
// pages; bitmap pages (type 0x05) are appended as slots need them. Raises Error when
// UsageMapCanHold says no.
void AddToUsageMap(PageCache& cache, RowPointer map_row, PageNumber page);

// Clears the bit of `page` in the map at `map_row`, within the open transaction; nothing when
// the map does not cover it.
void RemoveFromUsageMap(PageCache& cache, RowPointer map_row, PageNumber page);

// Clears every bit of the map at `map_row` (its kind, window and bitmap pages stay), within the
// open transaction.
void ClearUsageMap(PageCache& cache, RowPointer map_row);

}  // namespace vellutab::accessdb
