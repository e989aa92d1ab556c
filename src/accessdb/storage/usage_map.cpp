#include "accessdb/storage/usage_map.h"

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/data_page.h"
#include "platform/error.h"

namespace vellutab::accessdb {

namespace {

void CollectBits(std::span<const std::uint8_t> bitmap, std::uint64_t first_page,
                 PageNumber page_count, std::vector<PageNumber>& pages) {
  for (std::size_t byte = 0; byte < bitmap.size(); ++byte) {
    if (bitmap[byte] == 0) continue;
    for (int bit = 0; bit < 8; ++bit) {
      if ((bitmap[byte] & (1u << bit)) == 0) continue;
      std::uint64_t page = first_page + byte * 8 + static_cast<std::uint64_t>(bit);
      if (page < page_count) pages.push_back(static_cast<PageNumber>(page));
    }
  }
}

}  // namespace

std::vector<PageNumber> ReadUsageMap(PageCache& cache, RowPointer map_row) {
  LocatedRow row = LocateRow(cache, map_row);
  ByteReader reader(row.bytes, map_row.page);
  std::vector<PageNumber> pages;
  PageNumber page_count = cache.PageCount();
  std::uint8_t kind = reader.U8(0);
  if (kind == kInlineMap) {
    std::uint32_t first = reader.U32(kInlineMapStartOffset);
    CollectBits(row.bytes.subspan(kInlineMapBitmapOffset), first, page_count, pages);
  } else if (kind == kReferenceMap) {
    const std::uint64_t pages_per_bitmap = (cache.PageSize() - kBitmapPageHeader) * 8;
    std::size_t slots = (row.bytes.size() - 1) / 4;
    for (std::size_t slot = 0; slot < slots; ++slot) {
      PageNumber bitmap_page = reader.U32(1 + 4 * slot);
      if (bitmap_page == 0) continue;
      PageRef bitmap = cache.Get(bitmap_page);
      if (bitmap->Type() != static_cast<std::uint8_t>(PageType::kUsageBitmap)) {
        ThrowDamaged("a usage map names a page that is not a usage bitmap", bitmap_page);
      }
      CollectBits(bitmap->Bytes().subspan(kBitmapPageHeader), slot * pages_per_bitmap, page_count,
                  pages);
    }
  } else {
    reader.Fail("unknown usage map kind");
  }
  return pages;
}

namespace {

// Bit position of `page` inside the inline map row `row`, or -1 when it is not inline or the
// page lies outside its window.
std::int64_t InlineBit(std::span<const std::uint8_t> row, PageNumber map_page, PageNumber page) {
  ByteReader reader(row, map_page);
  if (row.size() <= kInlineMapBitmapOffset || reader.U8(0) != kInlineMap) return -1;
  std::int64_t bit = static_cast<std::int64_t>(page) - reader.U32(kInlineMapStartOffset);
  std::int64_t bits = static_cast<std::int64_t>(row.size() - kInlineMapBitmapOffset) * 8;
  return bit >= 0 && bit < bits ? bit : -1;
}

}  // namespace

bool UsageMapCanHold(PageCache& cache, RowPointer map_row, PageNumber page) {
  LocatedRow row = LocateRow(cache, map_row);
  return row.page->number == map_row.page && InlineBit(row.bytes, map_row.page, page) >= 0;
}

void AddToUsageMap(PageCache& cache, RowPointer map_row, PageNumber page) {
  if (!UsageMapCanHold(cache, map_row, page)) {
    throw Error("The page map cannot record page " + std::to_string(page) + " yet.");
  }
  LocatedRow row = LocateRow(cache, map_row);
  auto start = static_cast<std::size_t>(row.bytes.data() - row.page->bytes.data());
  std::int64_t bit = InlineBit(row.bytes, map_row.page, page);
  Page& writable = cache.Modify(map_row.page);
  std::size_t at = start + kInlineMapBitmapOffset + static_cast<std::size_t>(bit / 8);
  writable.bytes[at] |= static_cast<std::uint8_t>(1u << (bit % 8));
}

}  // namespace vellutab::accessdb
