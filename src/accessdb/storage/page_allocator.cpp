#include "accessdb/storage/page_allocator.h"

#include <algorithm>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/data_page.h"
#include "accessdb/storage/usage_map.h"

namespace vellutab::accessdb {

namespace {

// Sets or clears `page`'s bit in the global map when its inline window covers it. Files whose
// global map is missing or not inline are left alone: their maps are the file's own business.
void MarkInGlobalMap(PageCache& cache, PageNumber page, bool free) {
  if (cache.PageCount() <= kGlobalMapPage) return;
  PageRef map_page = cache.Get(kGlobalMapPage);
  if (map_page->Type() != static_cast<std::uint8_t>(PageType::kData)) return;
  DataPageView view(*map_page);
  if (view.SlotCount() == 0) return;
  RowSlot slot = view.Slot(0);
  if (slot.deleted || slot.bytes.size() <= kInlineMapBitmapOffset || slot.bytes[0] != kInlineMap) {
    return;
  }
  ByteReader reader(slot.bytes, kGlobalMapPage);
  std::int64_t bit = static_cast<std::int64_t>(page) - reader.U32(kInlineMapStartOffset);
  if (bit < 0 || bit >= static_cast<std::int64_t>(slot.bytes.size() - kInlineMapBitmapOffset) * 8) {
    return;
  }
  auto at = static_cast<std::size_t>(slot.bytes.data() - map_page->bytes.data()) +
            kInlineMapBitmapOffset + static_cast<std::size_t>(bit / 8);
  auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
  bool is_free = (map_page->bytes[at] & mask) != 0;
  if (is_free == free) return;
  Page& writable = cache.Modify(kGlobalMapPage);
  writable.bytes[at] = static_cast<std::uint8_t>(writable.bytes[at] ^ mask);
}

}  // namespace

Page& AllocatePage(PageCache& cache) {
  PageNumber number = cache.PageCount();
  MarkInGlobalMap(cache, number, false);
  return cache.Append();
}

void FreePage(PageCache& cache, PageNumber page) {
  MarkInGlobalMap(cache, page, true);
  Page& blank = cache.Modify(page);
  std::fill(blank.bytes.begin(), blank.bytes.end(), std::uint8_t{0});
}

}  // namespace vellutab::accessdb
