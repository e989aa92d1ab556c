/*
 * Reads and writes rows on data pages. DataPageView checks the page type and that the slot table
 * fits the page. Its Slot method derives each row's byte range from that row's slot entry and the
 * entry before it, because rows are packed downward from the page end. LocateRow starts at a row
 * pointer and follows overflow slots, each holding a stored pointer to the next location, up to a
 * fixed hop limit. On the writing side, StartDataPage fills in a fresh page's header and RowFits
 * checks owner, slot count and free space. PlaceRow expects RowFits to have accepted the row
 * first.
 */
#include "accessdb/storage/data_page.h"

#include <algorithm>
#include <vector>

#include "accessdb/storage/byte_writer.h"

namespace vellutab::accessdb {

DataPageView::DataPageView(const Page& page) : reader_(page.Bytes(), page.number) {
  if (page.Type() != static_cast<std::uint8_t>(PageType::kData)) {
    reader_.Fail("a row pointer leads to a page that is not a data page");
  }
  // The count is checked against the page size so every later slot read stays on the page: on a
  // 4096-byte page a count of 2041 needs 14 + 4082 = 4096 bytes and passes, while 2042 is refused.
  slot_count_ = reader_.U16(kDataRowCountOffset);
  if (kDataSlotsOffset + std::size_t{2} * slot_count_ > reader_.Size()) {
    reader_.Fail("the row count of a data page is too large");
  }
}

RowSlot DataPageView::Slot(std::uint16_t row) const {
  if (row >= slot_count_) reader_.Fail("a row pointer names a row the page does not have");
  std::uint16_t entry = reader_.U16(kDataSlotsOffset + std::size_t{2} * row);
  // Flags are masked off both ends. Example on a 4096-byte page: row 0 with entry 0x0F80 spans
  // 3968..4096, and row 1 with entry 0x0F00 spans 3840..3968.
  std::size_t start = entry & kSlotOffsetMask;
  std::size_t end =
      row == 0 ? reader_.Size()
               : (reader_.U16(kDataSlotsOffset + std::size_t{2} * (row - 1)) & kSlotOffsetMask);
  RowSlot slot;
  slot.deleted = (entry & kSlotDeleted) != 0;
  slot.overflow = (entry & kSlotOverflow) != 0;
  // A row must start after the slot table and must not end before it starts; anything else is a
  // malformed slot.
  if (start < kDataSlotsOffset + std::size_t{2} * slot_count_ || start > end ||
      end > reader_.Size()) {
    // Deleted rows may have been overwritten by compaction; they are skipped, never read.
    if (slot.deleted) return slot;
    reader_.Fail("a row lies outside its data page");
  }
  slot.bytes = reader_.Bytes(start, end - start);
  return slot;
}

LocatedRow LocateRow(PageCache& cache, RowPointer pointer) {
  // Access moves a grown row once; several hops mean a loop or damage.
  constexpr int kMaxHops = 8;
  // Only the first slot's deleted flag is reported, so the caller learns whether the pointer it
  // holds was deleted even after the walk follows overflow slots.
  bool first_deleted = false;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    if (pointer.page == 0) ThrowDamaged("a row pointer names page 0");
    PageRef page = cache.Get(pointer.page);
    DataPageView view(*page);
    RowSlot slot = view.Slot(pointer.row);
    if (hop == 0) first_deleted = slot.deleted;
    // A slot without the overflow flag holds the row itself. A deleted overflow slot with no bytes
    // has no pointer to follow, so the walk ends there with empty bytes.
    if (!slot.overflow || (slot.deleted && slot.bytes.empty())) {
      return {page, slot.bytes, first_deleted};
    }
    ByteReader reader(slot.bytes, pointer.page);
    // The first four bytes of an overflow slot hold the stored row pointer to the next location;
    // the loop then repeats the checks there.
    pointer = RowPointer::FromStored(reader.U32(0));
  }
  ThrowDamaged("overflow row pointers form a loop", pointer.page);
}

namespace {

constexpr std::size_t kDataFreeSpaceOffset = 2;
constexpr std::uint16_t kMaxRowsPerPage = 255;  // a row pointer has one byte for the row

}  // namespace

void StartDataPage(Page& page, std::uint32_t owner) {
  page.bytes[0] = static_cast<std::uint8_t>(PageType::kData);
  page.bytes[1] = 0x01;
  // Free space starts as everything past the fixed header and slot count: 4096 - 14 = 4082 on a
  // 4096-byte page.
  PutU16(page.bytes, kDataFreeSpaceOffset,
         static_cast<std::uint16_t>(page.bytes.size() - kDataSlotsOffset));
  PutU32(page.bytes, kDataOwnerOffset, owner);
}

bool RowFits(const Page& page, std::uint32_t owner, std::size_t size) {
  if (page.Type() != static_cast<std::uint8_t>(PageType::kData)) return false;
  DataPageView view(page);
  // The extra 2 bytes pay for the new slot entry. The row limit keeps the new row's number within
  // the single byte a row pointer has for it.
  return view.Owner() == owner && view.SlotCount() < kMaxRowsPerPage &&
         GetU16(page.bytes, kDataFreeSpaceOffset) >= size + 2;
}

RowPointer PlaceRow(Page& page, std::span<const std::uint8_t> row) {
  std::uint16_t count = GetU16(page.bytes, kDataRowCountOffset);
  // The new row goes directly below the lowest existing row start; on a page with no rows the
  // lowest start is the page end.
  std::size_t lowest = page.bytes.size();
  for (std::uint16_t i = 0; i < count; ++i) {
    lowest = std::min<std::size_t>(
        lowest, GetU16(page.bytes, kDataSlotsOffset + std::size_t{2} * i) & kSlotOffsetMask);
  }
  std::size_t start = lowest - row.size();
  std::copy(row.begin(), row.end(), page.bytes.begin() + static_cast<std::ptrdiff_t>(start));
  // The new slot entry is the row start with no flag bits, and its row number is the old count.
  PutU16(page.bytes, kDataSlotsOffset + std::size_t{2} * count, static_cast<std::uint16_t>(start));
  PutU16(page.bytes, kDataRowCountOffset, static_cast<std::uint16_t>(count + 1));
  std::uint16_t free_space = GetU16(page.bytes, kDataFreeSpaceOffset);
  // Example: a 100-byte row on a fresh 4096-byte page lowers free space from 4082 to 3980.
  PutU16(page.bytes, kDataFreeSpaceOffset, static_cast<std::uint16_t>(free_space - row.size() - 2));
  return {page.number, static_cast<std::uint8_t>(count)};
}

}  // namespace vellutab::accessdb
