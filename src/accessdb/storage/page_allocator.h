#pragma once

// Taking pages for new content and giving them back. The file's global map (page 1, row 0, an
// inline usage map whose set bits mean "free"; see usage_map.h) follows every change: Access
// reuses pages it believes free, so a page in use must never keep its bit.

#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/page_types.h"

namespace vellutab::accessdb {

inline constexpr PageNumber kGlobalMapPage = 1;

// A new zero-filled page at the end of the file, within the open transaction, marked in use in
// the global map when the map's window covers it (pages beyond the window count as in use).
Page& AllocatePage(PageCache& cache);

// Marks `page` free in the global map and blanks it. Its owner must have let go of it already.
void FreePage(PageCache& cache, PageNumber page);

}  // namespace vellutab::accessdb
