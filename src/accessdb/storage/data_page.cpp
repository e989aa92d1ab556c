#include "accessdb/storage/data_page.h"

namespace vellutab::accessdb {

DataPageView::DataPageView(const Page& page) : reader_(page.Bytes(), page.number) {
  if (page.Type() != static_cast<std::uint8_t>(PageType::kData)) {
    reader_.Fail("a row pointer leads to a page that is not a data page");
  }
  slot_count_ = reader_.U16(kDataRowCountOffset);
  if (kDataSlotsOffset + std::size_t{2} * slot_count_ > reader_.Size()) {
    reader_.Fail("the row count of a data page is too large");
  }
}

RowSlot DataPageView::Slot(std::uint16_t row) const {
  if (row >= slot_count_) reader_.Fail("a row pointer names a row the page does not have");
  std::uint16_t entry = reader_.U16(kDataSlotsOffset + std::size_t{2} * row);
  std::size_t start = entry & kSlotOffsetMask;
  std::size_t end =
      row == 0 ? reader_.Size()
               : (reader_.U16(kDataSlotsOffset + std::size_t{2} * (row - 1)) & kSlotOffsetMask);
  RowSlot slot;
  slot.deleted = (entry & kSlotDeleted) != 0;
  slot.overflow = (entry & kSlotOverflow) != 0;
  if (start < kDataSlotsOffset + std::size_t{2} * slot_count_ || start > end ||
      end > reader_.Size()) {
    // Deleted rows may have been overwritten by compaction; they are skipped, never read.
    if (slot.deleted) return slot;
    reader_.Fail("a row lies outside its data page");
  }
  slot.bytes = reader_.Bytes(start, end - start);
  return slot;
}

}  // namespace vellutab::accessdb

namespace vellutab::accessdb {

LocatedRow LocateRow(PageCache& cache, RowPointer pointer) {
  // Access moves a grown row once; several hops mean a loop or damage.
  constexpr int kMaxHops = 8;
  bool first_deleted = false;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    if (pointer.page == 0) ThrowDamaged("a row pointer names page 0");
    PageRef page = cache.Get(pointer.page);
    DataPageView view(*page);
    RowSlot slot = view.Slot(pointer.row);
    if (hop == 0) first_deleted = slot.deleted;
    if (!slot.overflow || (slot.deleted && slot.bytes.empty())) {
      return {page, slot.bytes, first_deleted};
    }
    ByteReader reader(slot.bytes, pointer.page);
    pointer = RowPointer::FromStored(reader.U32(0));
  }
  ThrowDamaged("overflow row pointers form a loop", pointer.page);
}

}  // namespace vellutab::accessdb
