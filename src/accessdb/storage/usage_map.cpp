/*
 * Reads and edits usage maps, the rows that list which pages belong to an owner, in both layouts.
 * The inline layout keeps a bitmap in the row itself, starting at a stored first page. The
 * reference layout keeps a list of bitmap-page numbers, each covering a fixed block of pages.
 * Every entry point first finds the map row with LocateRow. Reads walk the set bits, while edits
 * go through PageCache::Modify inside the open transaction. AddToUsageMap applies the
 * UsageMapCanHold test itself. It may rewrite an inline map as a reference map of the same row
 * length, then re-record every page the inline map held.
 */
#include "accessdb/storage/usage_map.h"

#include <optional>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/data_page.h"
#include "accessdb/storage/page_allocator.h"
#include "platform/error.h"

namespace vellutab::accessdb {

namespace {

// Bit b of byte k stands for page first_page + 8k + b, least significant bit first. Pages are
// therefore appended in ascending order, and any bit at or past page_count is skipped.
void CollectBits(std::span<const std::uint8_t> bitmap, std::uint64_t first_page,
                 PageNumber page_count, std::vector<PageNumber>& pages) {
  for (std::size_t byte = 0; byte < bitmap.size(); ++byte) {
    if (bitmap[byte] == 0) continue;
    for (int bit = 0; bit < 8; ++bit) {
      if ((bitmap[byte] & (1u << bit)) == 0) continue;
      // With first_page 100, bit 3 of byte 2 is page 100 + 16 + 3 = 119; the 64-bit sum cannot
      // wrap before the range test.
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
    // Each bitmap page covers (page size − 4) × 8 pages, so with 4096-byte pages each slot covers
    // 32736 pages.
    const std::uint64_t pages_per_bitmap = (cache.PageSize() - kBitmapPageHeader) * 8;
    // The slot count is the row length minus the kind byte, divided by 4; any trailing bytes short
    // of a full pointer are ignored.
    std::size_t slots = (row.bytes.size() - 1) / 4;
    for (std::size_t slot = 0; slot < slots; ++slot) {
      PageNumber bitmap_page = reader.U32(1 + 4 * slot);
      // A zero pointer means no bitmap page exists yet for that slot's range, so the slot
      // contributes no pages.
      if (bitmap_page == 0) continue;
      PageRef bitmap = cache.Get(bitmap_page);
      // The page type is checked before any bits are read, so a pointer to any other kind of page
      // raises the damaged-file error instead of yielding pages.
      if (bitmap->Type() != static_cast<std::uint8_t>(PageType::kUsageBitmap)) {
        ThrowDamaged("a usage map names a page that is not a usage bitmap", bitmap_page);
      }
      CollectBits(bitmap->Bytes().subspan(kBitmapPageHeader), slot * pages_per_bitmap, page_count,
                  pages);
    }
  } else {
    // Any kind byte other than inline or reference is reported as malformed through the reader.
    reader.Fail("unknown usage map kind");
  }
  return pages;
}

namespace {

// The highest set bit of `bitmap` as a page number counted from `first_page`, when below
// `page_count`.
std::optional<PageNumber> LastBit(std::span<const std::uint8_t> bitmap, std::uint64_t first_page,
                                  PageNumber page_count) {
  // The scan runs from the last byte and the highest bit downward, so the first in-range bit it
  // meets is the highest. Bits at or past page_count are passed over and the scan continues lower.
  for (std::size_t byte = bitmap.size(); byte-- > 0;) {
    if (bitmap[byte] == 0) continue;
    for (int bit = 7; bit >= 0; --bit) {
      if ((bitmap[byte] & (1u << bit)) == 0) continue;
      std::uint64_t page = first_page + byte * 8 + static_cast<std::uint64_t>(bit);
      if (page < page_count) return static_cast<PageNumber>(page);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<PageNumber> LastPageInUsageMap(PageCache& cache, RowPointer map_row) {
  LocatedRow row = LocateRow(cache, map_row);
  ByteReader reader(row.bytes, map_row.page);
  PageNumber page_count = cache.PageCount();
  std::uint8_t kind = reader.U8(0);
  if (kind == kInlineMap) {
    return LastBit(row.bytes.subspan(kInlineMapBitmapOffset), reader.U32(kInlineMapStartOffset),
                   page_count);
  }
  if (kind != kReferenceMap) reader.Fail("unknown usage map kind");
  const std::uint64_t pages_per_bitmap = (cache.PageSize() - kBitmapPageHeader) * 8;
  // Slots are walked from the last one, because later slots cover higher pages. The first slot
  // with an in-range bit gives the answer, and empty or out-of-file slots fall through to earlier
  // ones.
  for (std::size_t slot = (row.bytes.size() - 1) / 4; slot-- > 0;) {
    PageNumber bitmap_page = reader.U32(1 + 4 * slot);
    if (bitmap_page == 0) continue;
    PageRef bitmap = cache.Get(bitmap_page);
    if (bitmap->Type() != static_cast<std::uint8_t>(PageType::kUsageBitmap)) {
      ThrowDamaged("a usage map names a page that is not a usage bitmap", bitmap_page);
    }
    auto last =
        LastBit(bitmap->Bytes().subspan(kBitmapPageHeader), slot * pages_per_bitmap, page_count);
    if (last) return last;
  }
  return std::nullopt;
}

namespace {

// Bit position of `page` inside the inline map row `row`, or -1 when it is not inline or the
// page lies outside its window.
std::int64_t InlineBit(std::span<const std::uint8_t> row, PageNumber map_page, PageNumber page) {
  ByteReader reader(row, map_page);
  if (row.size() <= kInlineMapBitmapOffset || reader.U8(0) != kInlineMap) return -1;
  // With first page 200 and a 13-byte row, the bitmap has 8 bytes (64 bits). Page 230 gives bit
  // 30, while pages 199 and 264 give −1.
  std::int64_t bit = static_cast<std::int64_t>(page) - reader.U32(kInlineMapStartOffset);
  std::int64_t bits = static_cast<std::int64_t>(row.size() - kInlineMapBitmapOffset) * 8;
  return bit >= 0 && bit < bits ? bit : -1;
}

}  // namespace

namespace {

// Which bitmap slot of a reference map covers `page`, and the byte and bit inside that bitmap.
struct ReferencePlace {
  std::size_t slot;
  std::size_t byte;
  int bit;
};

ReferencePlace PlaceInReference(std::size_t page_size, PageNumber page) {
  const std::uint64_t pages_per_bitmap = (page_size - kBitmapPageHeader) * 8;
  // With 4096-byte pages, page 40000 falls in slot 1 at 7264 within it. That is byte 4 + 908 =
  // 912, bit 0, of that slot's bitmap page.
  std::uint64_t within = page % pages_per_bitmap;
  return {static_cast<std::size_t>(page / pages_per_bitmap),
          kBitmapPageHeader + static_cast<std::size_t>(within / 8), static_cast<int>(within % 8)};
}

std::size_t ReferenceSlots(std::span<const std::uint8_t> row) {
  // The same formula as ReadUsageMap uses. Converting an inline row keeps its length, so a 13-byte
  // row offers 3 slots either way.
  return (row.size() - 1) / 4;
}

// Sets `page`'s bit in the reference map row at `row_start` of `map_page`, adding a bitmap page
// for its slot when there is none yet.
void SetReferenceBit(PageCache& cache, PageNumber map_page, std::size_t row_start,
                     PageNumber page) {
  ReferencePlace place = PlaceInReference(cache.PageSize(), page);
  std::size_t pointer_at = row_start + 1 + 4 * place.slot;
  PageNumber bitmap = 0;
  {
    PageRef map = cache.Get(map_page);
    // The pointer is assembled little-endian from the map page itself, because row_start is an
    // offset within that page rather than within a row span.
    for (int i = 0; i < 4; ++i)
      bitmap |= static_cast<PageNumber>(map->bytes[pointer_at + static_cast<std::size_t>(i)])
                << (8 * i);
  }
  // A slot with no bitmap page gets a freshly allocated page marked as a usage bitmap. Its number
  // is then stored little-endian in the slot, so later calls find it.
  if (bitmap == 0) {
    Page& fresh = AllocatePage(cache);
    fresh.bytes[0] = static_cast<std::uint8_t>(PageType::kUsageBitmap);
    fresh.bytes[1] = 0x01;
    bitmap = fresh.number;
    Page& map = cache.Modify(map_page);
    for (int i = 0; i < 4; ++i)
      map.bytes[pointer_at + static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(bitmap >> (8 * i));
  }
  Page& bits = cache.Modify(bitmap);
  bits.bytes[place.byte] |= static_cast<std::uint8_t>(1u << place.bit);
}

}  // namespace

bool UsageMapCanHold(PageCache& cache, RowPointer map_row, PageNumber page) {
  LocatedRow row = LocateRow(cache, map_row);
  // The writers compute offsets from the page LocateRow returned but modify map_row.page, so a row
  // found on any other page is refused. A row too short for a bitmap is refused as well.
  if (row.page->number != map_row.page || row.bytes.size() <= kInlineMapBitmapOffset) return false;
  if (InlineBit(row.bytes, map_row.page, page) >= 0) return true;
  // An inline map that cannot reach the page becomes a reference map of the same row length.
  return PlaceInReference(cache.PageSize(), page).slot < ReferenceSlots(row.bytes);
}

void AddToUsageMap(PageCache& cache, RowPointer map_row, PageNumber page) {
  if (!UsageMapCanHold(cache, map_row, page)) {
    throw Error("The page map cannot record page " + std::to_string(page) + " yet.");
  }
  LocatedRow row = LocateRow(cache, map_row);
  // start is the row's byte offset inside its page, used to address the row's bytes through a
  // writable page.
  auto start = static_cast<std::size_t>(row.bytes.data() - row.page->bytes.data());
  std::int64_t bit = InlineBit(row.bytes, map_row.page, page);
  if (bit >= 0) {
    Page& writable = cache.Modify(map_row.page);
    std::size_t at = start + kInlineMapBitmapOffset + static_cast<std::size_t>(bit / 8);
    writable.bytes[at] |= static_cast<std::uint8_t>(1u << (bit % 8));
    return;
  }
  // The inline map's pages are read before the row is rewritten. The kind byte becomes reference,
  // and every slot pointer is zeroed. Each old page is then recorded again, which allocates bitmap
  // pages for their slots. Reading after the rewrite would lose them.
  if (row.bytes[0] == kInlineMap) {
    std::vector<PageNumber> pages = ReadUsageMap(cache, map_row);
    std::size_t length = row.bytes.size();
    Page& writable = cache.Modify(map_row.page);
    writable.bytes[start] = kReferenceMap;
    std::fill_n(writable.bytes.begin() + static_cast<std::ptrdiff_t>(start + 1), length - 1, 0);
    for (PageNumber old : pages)
      SetReferenceBit(cache, map_row.page, start, old);
  }
  SetReferenceBit(cache, map_row.page, start, page);
}

// This never converts a map or allocates pages. A page outside the inline window, a slot past the
// row, or a slot without a bitmap page each returns without any change.
void RemoveFromUsageMap(PageCache& cache, RowPointer map_row, PageNumber page) {
  LocatedRow row = LocateRow(cache, map_row);
  auto start = static_cast<std::size_t>(row.bytes.data() - row.page->bytes.data());
  std::int64_t bit = InlineBit(row.bytes, map_row.page, page);
  if (bit >= 0) {
    Page& writable = cache.Modify(map_row.page);
    std::size_t at = start + kInlineMapBitmapOffset + static_cast<std::size_t>(bit / 8);
    writable.bytes[at] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
    return;
  }
  // An inline map whose window misses the page stops here, as does an empty row.
  if (row.bytes.empty() || row.bytes[0] != kReferenceMap) return;
  ReferencePlace place = PlaceInReference(cache.PageSize(), page);
  if (place.slot >= ReferenceSlots(row.bytes)) return;
  PageNumber bitmap = ByteReader(row.bytes, map_row.page).U32(1 + 4 * place.slot);
  if (bitmap == 0) return;
  Page& bits = cache.Modify(bitmap);
  bits.bytes[place.byte] &= static_cast<std::uint8_t>(~(1u << place.bit));
}

// Only bits are cleared. The kind, the inline window start and the slot pointers stay, and bitmap
// pages are not freed, so later adds reuse them.
void ClearUsageMap(PageCache& cache, RowPointer map_row) {
  LocatedRow row = LocateRow(cache, map_row);
  auto start = static_cast<std::size_t>(row.bytes.data() - row.page->bytes.data());
  std::size_t length = row.bytes.size();
  if (length <= kInlineMapBitmapOffset) return;
  if (row.bytes[0] == kInlineMap) {
    Page& writable = cache.Modify(map_row.page);
    std::fill_n(
        writable.bytes.begin() + static_cast<std::ptrdiff_t>(start + kInlineMapBitmapOffset),
        length - kInlineMapBitmapOffset, std::uint8_t{0});
    return;
  }
  ByteReader reader(row.bytes, map_row.page);
  for (std::size_t slot = 0; slot < ReferenceSlots(row.bytes); ++slot) {
    PageNumber bitmap = reader.U32(1 + 4 * slot);
    if (bitmap == 0) continue;
    Page& bits = cache.Modify(bitmap);
    // Clearing starts at kBitmapPageHeader, so each bitmap page keeps its type header.
    std::fill(bits.bytes.begin() + kBitmapPageHeader, bits.bytes.end(), std::uint8_t{0});
  }
}

}  // namespace vellutab::accessdb
