#pragma once

// Data pages (type 0x01) of Jet 4 / ACE: table rows, long-value rows ("LVAL"), usage-map rows.
// Follows mdbtools HACKING "Data Pages" and Jackcess TableImpl:
//
//   offset  size  meaning
//   0       1     0x01
//   1       1     0x01
//   2       2     free space in bytes
//   4       4     TDEF page of the owning table; "LVAL" on long-value pages
//   8       4     zero (chain stamp on some ACE long-value pages)
//   12      2     number of row slots n
//   14      2*n   slot table: low 13 bits = row start; 0x8000 deleted; 0x4000 the row holds only a
//                 4-byte row pointer to where its content moved ("overflow")
//
// Rows are packed from the page end downwards: row 0 ends at the page end, row k ends where row
// k-1 starts.

#include <cstdint>
#include <span>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/page_types.h"

namespace vellutab::accessdb {

inline constexpr std::size_t kDataOwnerOffset = 4;
inline constexpr std::size_t kDataRowCountOffset = 12;
inline constexpr std::size_t kDataSlotsOffset = 14;
inline constexpr std::uint16_t kSlotOffsetMask = 0x1FFF;
inline constexpr std::uint16_t kSlotDeleted = 0x8000;
inline constexpr std::uint16_t kSlotOverflow = 0x4000;
inline constexpr std::uint32_t kLongValueOwner = 0x4C41564C;  // "LVAL" read little-endian

struct RowSlot {
  std::span<const std::uint8_t> bytes;  // the stored row
  bool deleted = false;
  bool overflow = false;  // `bytes` starts with a row pointer to the moved row
};

// Read-only view of one data page; checks the slot table against the page size.
class DataPageView {
 public:
  // Raises the damaged-file error when `page` is not a data page.
  explicit DataPageView(const Page& page);

  std::uint32_t Owner() const { return reader_.U32(kDataOwnerOffset); }
  std::uint16_t SlotCount() const { return slot_count_; }
  // Slot `row`; raises the damaged-file error when the slot is out of range or malformed.
  RowSlot Slot(std::uint16_t row) const;

 private:
  ByteReader reader_;
  std::uint16_t slot_count_;
};

}  // namespace vellutab::accessdb

namespace vellutab::accessdb {

// Writing side. A fresh data page of `owner` (a TDEF page, kLongValueOwner, or 0 for pages of
// usage-map rows).
void StartDataPage(Page& page, std::uint32_t owner);

// True when `page` is a data page of `owner` with room for a row of `size` bytes and its slot.
bool RowFits(const Page& page, std::uint32_t owner, std::size_t size);

// Stores `row` below the page's lowest row in a new slot; RowFits must have said yes.
RowPointer PlaceRow(Page& page, std::span<const std::uint8_t> row);

// A row together with the page that holds its bytes.
struct LocatedRow {
  PageRef page;
  std::span<const std::uint8_t> bytes;
  bool deleted = false;  // the slot `pointer` names is marked deleted
};

// The row at `pointer`, following overflow pointers to where its content moved (a chain of
// them is cut off as damage). Raises the damaged-file error on a bad pointer.
LocatedRow LocateRow(PageCache& cache, RowPointer pointer);

}  // namespace vellutab::accessdb
