#include "accessdb/storage/row_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "accessdb/storage/byte_writer.h"
#include "accessdb/storage/damaged.h"
#include "accessdb/storage/data_page.h"
#include "accessdb/storage/index_entry.h"
#include "accessdb/storage/index_writer.h"
#include "accessdb/storage/page_allocator.h"
#include "accessdb/storage/row_encoder.h"
#include "accessdb/storage/row_layout.h"
#include "accessdb/storage/table.h"
#include "accessdb/storage/table_definition.h"
#include "accessdb/storage/usage_map.h"
#include "accessdb/storage/value_decoder.h"
#include "platform/error.h"

namespace vellutab::accessdb {

namespace {

// The slot of `row` on its page after checking it is a live row of table `owner`.
std::uint16_t LiveSlot(PageCache& cache, PageNumber owner, RowPointer row,
                       const std::string& table_name) {
  auto refuse = [&] {
    return Error("Table \"" + table_name + "\" has no row at page " + std::to_string(row.page) +
                 ", row " + std::to_string(row.row) + ".");
  };
  if (row.page == 0 || row.page >= cache.PageCount()) throw refuse();
  PageRef page = cache.Get(row.page);
  if (page->Type() != static_cast<std::uint8_t>(PageType::kData)) throw refuse();
  DataPageView view(*page);
  if (view.Owner() != owner || row.row >= view.SlotCount()) throw refuse();
  std::uint16_t slot = GetU16(page->bytes, kDataSlotsOffset + std::size_t{2} * row.row);
  if ((slot & kSlotDeleted) != 0) throw refuse();
  return slot;
}

// Both flags, as Access does: readers that take 0x4000 for "deleted" skip the row too.
void MarkDeleted(PageCache& cache, RowPointer row) {
  Page& page = cache.Modify(row.page);
  std::size_t at = kDataSlotsOffset + std::size_t{2} * row.row;
  PutU16(page.bytes, at,
         static_cast<std::uint16_t>(GetU16(page.bytes, at) | kSlotDeleted | kSlotOverflow));
}

// Puts a long-value row on the file's last page when that is an LVAL page with room, else on a
// new LVAL page. LVAL pages stay out of the table's maps, which list only its data pages.
RowPointer StoreLongValueRow(PageCache& cache, const std::vector<std::uint8_t>& row) {
  PageNumber last = cache.PageCount() - 1;
  if (RowFits(*cache.Get(last), kLongValueOwner, row.size())) {
    return PlaceRow(cache.Modify(last), row);
  }
  Page& page = AllocatePage(cache);
  StartDataPage(page, kLongValueOwner);
  return PlaceRow(page, row);
}

// Puts `row` on the table's last data page when it fits, else on a new page entered in the
// table's maps.
RowPointer StoreOnPage(PageCache& cache, const TableDefinition& table,
                       const std::string& table_name, const std::vector<std::uint8_t>& row,
                       std::uint32_t owner) {
  // A load keeps adding pages at the end of the file: the file's last page is usually the
  // table's, else (index pages came after it) the page the table's last row went to while it
  // has room; either spares the walk through its page map.
  PageNumber target = 0;
  const PageNumber file_last = cache.PageCount() - 1;
  std::optional<PageNumber> last;
  if (RowFits(*cache.Get(file_last), owner, row.size())) {
    last = file_last;
  } else if (const std::optional<PageNumber> noted = cache.LastRowPage(owner);
             noted && RowFits(*cache.Get(*noted), owner, row.size())) {
    last = noted;
  } else {
    last = LastPageInUsageMap(cache, table.owned_pages);
    // A page the map lists that is no data page (zeroed, overwritten) is damage to stop at, not
    // a full page to pass over.
    if (last && cache.Get(*last)->Type() != static_cast<std::uint8_t>(PageType::kData)) {
      ThrowDamaged("the table's page map lists a page that is not a data page", *last);
    }
  }
  if (last && RowFits(*cache.Get(*last), owner, row.size())) {
    target = *last;
  } else {
    PageNumber next = cache.PageCount();
    if (!UsageMapCanHold(cache, table.owned_pages, next) ||
        (!table.free_pages.IsNull() && !UsageMapCanHold(cache, table.free_pages, next))) {
      throw Error("Table \"" + table_name +
                  "\" needs a new page that its page map cannot record yet.");
    }
    Page& page = AllocatePage(cache);
    StartDataPage(page, owner);
    target = page.number;
    AddToUsageMap(cache, table.owned_pages, target);
    if (!table.free_pages.IsNull()) AddToUsageMap(cache, table.free_pages, target);
  }
  cache.NoteLastRowPage(owner, target);
  return PlaceRow(cache.Modify(target), row);
}

constexpr std::size_t kLongValueChunk = 4072;  // payload of one chain link
constexpr std::uint8_t kLongValueSingleFlag = 0x40;

std::uint32_t StoredPointer(RowPointer pointer) {
  return (pointer.page << 8) | pointer.row;
}

// Writes a long value to LVAL rows: one row up to 3816 bytes, else a chain whose
// links start with the pointer to the next one (zero on the last). Returns the row's descriptor.
std::array<std::uint8_t, 12> WriteLongValue(PageCache& cache,
                                            std::span<const std::uint8_t> payload) {
  if (payload.size() > 0x3FFFFFFF) throw Error("A long value is larger than 1 GB.");
  std::uint8_t flag = 0;
  RowPointer first;
  if (payload.size() <= kMaxSingleLongValue) {
    flag = kLongValueSingleFlag;
    first = StoreLongValueRow(cache, std::vector<std::uint8_t>(payload.begin(), payload.end()));
  } else {
    // Written last link first, so that each link knows where the next one went.
    std::size_t links = (payload.size() + kLongValueChunk - 1) / kLongValueChunk;
    std::uint32_t next = 0;
    for (std::size_t link = links; link-- > 0;) {
      auto chunk =
          payload.subspan(link * kLongValueChunk,
                          std::min(kLongValueChunk, payload.size() - link * kLongValueChunk));
      std::vector<std::uint8_t> row(4 + chunk.size());
      PutU32(row, 0, next);
      std::copy(chunk.begin(), chunk.end(), row.begin() + 4);
      first = StoreLongValueRow(cache, row);
      next = StoredPointer(first);
    }
  }
  std::vector<std::uint8_t> descriptor(12, 0);
  PutU32(descriptor, 0, static_cast<std::uint32_t>(payload.size()));
  descriptor[3] = flag;
  PutU32(descriptor, 4, StoredPointer(first));
  std::array<std::uint8_t, 12> out{};
  std::copy(descriptor.begin(), descriptor.end(), out.begin());
  return out;
}

LongValueWriter LongValuesOf(PageCache& cache) {
  return [&cache](const ColumnDefinition&, std::span<const std::uint8_t> payload) {
    return WriteLongValue(cache, payload);
  };
}

// Puts `row` among the table's data rows. Raises Error before changing anything when the row is
// larger than a page.
RowPointer StoreRow(PageCache& cache, const TableDefinition& table, const std::string& table_name,
                    const std::vector<std::uint8_t>& row) {
  if (row.size() + 2 > cache.PageSize() - kDataSlotsOffset) {
    throw Error("A row of table \"" + table_name + "\" is larger than a page; rows that large " +
                "cannot be written yet.");
  }
  return StoreOnPage(cache, table, table_name, row, table.page);
}

// A random (version 4) GUID in stored byte order, for replication-ID AutoNumbers.
std::string NewGuid() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string bytes(16, '\0');
  for (std::size_t i = 0; i < 16; i += 8) {
    std::uint64_t random = generator();
    for (std::size_t b = 0; b < 8; ++b)
      bytes[i + b] = static_cast<char>(random >> (8 * b));
  }
  bytes[7] = static_cast<char>((bytes[7] & 0x0F) | 0x40);  // version 4 (third group, little-endian)
  bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return bytes;
}

constexpr std::size_t kDistinctCountOffset = 4;  // within a real index's counter block

// Moves real index `index`'s distinct-key count by `delta`.
void AdjustDistinctCount(PageCache& cache, PageNumber definition_page, std::size_t index,
                         int delta) {
  std::size_t at = kTdefBodyOffset + index * kRealIndexCounterSize + kDistinctCountOffset;
  Page& page = cache.Modify(definition_page);
  if (at + 4 > page.bytes.size()) return;  // beyond the first page: left to a rebuild
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < 4; ++i)
    count |= static_cast<std::uint32_t>(page.bytes[at + i]) << (8 * i);
  count = delta < 0 && count == 0 ? 0 : count + static_cast<std::uint32_t>(delta);
  PutU32(page.bytes, at, count);
}

void AddToIndexes(PageCache& cache, const TableDefinition& table, const std::string& table_name,
                  std::span<const Value> row, RowPointer where, bool ace) {
  for (std::size_t i = 0; i < table.real_indexes.size(); ++i) {
    std::optional<RowIndexKey> key = RowKey(table, table_name, i, row, ace);
    if (!key) continue;
    if (InsertIndexEntry(cache, table, table_name, i, LeafEntry(key->key, where), key->key.size(),
                         !key->all_null, key->values)) {
      AdjustDistinctCount(cache, table.page, i, +1);
    }
  }
}

void RemoveFromIndexes(PageCache& cache, const TableDefinition& table,
                       const std::string& table_name, std::span<const Value> row, RowPointer where,
                       bool ace) {
  for (std::size_t i = 0; i < table.real_indexes.size(); ++i) {
    std::optional<RowIndexKey> key = RowKey(table, table_name, i, row, ace);
    if (!key) continue;
    if (RemoveIndexEntry(cache, table, i, LeafEntry(key->key, where), key->key.size())) {
      AdjustDistinctCount(cache, table.page, i, -1);
    }
  }
}

// Replaces the entries of the row at `where` in the indexes whose key changed.
void ReplaceIndexEntries(PageCache& cache, const TableDefinition& table,
                         const std::string& table_name, std::span<const Value> before,
                         std::span<const Value> after, RowPointer where, bool ace) {
  for (std::size_t i = 0; i < table.real_indexes.size(); ++i) {
    std::optional<RowIndexKey> old_key = RowKey(table, table_name, i, before, ace);
    std::optional<RowIndexKey> new_key = RowKey(table, table_name, i, after, ace);
    if (old_key && new_key && old_key->key == new_key->key) continue;
    if (old_key &&
        RemoveIndexEntry(cache, table, i, LeafEntry(old_key->key, where), old_key->key.size())) {
      AdjustDistinctCount(cache, table.page, i, -1);
    }
    if (new_key && InsertIndexEntry(cache, table, table_name, i, LeafEntry(new_key->key, where),
                                    new_key->key.size(), !new_key->all_null, new_key->values)) {
      AdjustDistinctCount(cache, table.page, i, +1);
    }
  }
}

// The values of the live row `stored` (at `row`) in the columns the table's indexes hold, which
// are all its keys are built from; the other columns are left null.
std::vector<Value> IndexedValues(PageCache& cache, const TableDefinition& table,
                                 const LocatedRow& stored, RowPointer row) {
  if (stored.deleted || stored.bytes.empty()) ThrowDamaged("a live row reads as deleted", row.page);
  const RowLayout layout(table, stored.bytes, stored.page->number);
  std::vector<Value> values(table.columns.size());
  for (const RealIndexDefinition& index : table.real_indexes) {
    for (const IndexColumn& key : index.columns) {
      const ColumnDefinition* column = table.ColumnByNumber(key.column_number);
      if (column == nullptr) continue;  // the key's own check names the index
      values[static_cast<std::size_t>(column - table.columns.data())] =
          DecodeValue(cache, *column, layout.Slice(*column), stored.page->number);
    }
  }
  return values;
}

}  // namespace

void DeleteRow(PageCache& cache, const std::string& table_name, const TableDefinition& table,
               RowPointer row, bool ace) {
  std::uint16_t slot = LiveSlot(cache, table.page, row, table_name);
  if (!table.real_indexes.empty()) {
    RemoveFromIndexes(cache, table, table_name,
                      IndexedValues(cache, table, LocateRow(cache, row), row), row, ace);
  }
  RowPointer moved_to;
  if ((slot & kSlotOverflow) != 0) {
    LocateRow(cache, row);  // the whole chain is checked before a page changes
    PageRef first = cache.Get(row.page);
    ByteReader reader(DataPageView(*first).Slot(row.row).bytes, row.page);
    moved_to = RowPointer::FromStored(reader.U32(0));
  }
  MarkDeleted(cache, row);
  if (!moved_to.IsNull()) MarkDeleted(cache, moved_to);
  Page& definition = cache.Modify(table.page);
  PutU32(definition.bytes, kTdefRowCountOffset, table.row_count == 0 ? 0 : table.row_count - 1);
}

RowPointer InsertRow(PageCache& cache, const std::string& table_name, const TableDefinition& table,
                     std::span<const Value> values, bool ace) {
  // The values as given, or a copy with the AutoNumber columns filled in when the table has any.
  std::span<const Value> row = values;
  std::vector<Value> numbered;
  std::uint32_t autonumber = table.last_autonumber;
  const bool counters = std::any_of(table.columns.begin(), table.columns.end(),
                                    [](const ColumnDefinition& c) { return c.IsAutoNumber(); });
  if (counters) {
    numbered.assign(values.begin(), values.end());
    row = numbered;
  }
  for (std::size_t i = 0; i < table.columns.size() && i < numbered.size(); ++i) {
    const ColumnDefinition& column = table.columns[i];
    if ((column.flags & kColumnAutoNumber) != 0 && column.type == ColumnType::kLong) {
      // A value given for the counter is stored and moves the counter past it, as in Access.
      if (numbered[i].kind == ValueKind::kInteger && numbered[i].integer > 0 &&
          numbered[i].integer <= INT32_MAX) {
        autonumber =
            std::max<std::uint32_t>(autonumber, static_cast<std::uint32_t>(numbered[i].integer));
        continue;
      }
      numbered[i] = Value{};
      numbered[i].kind = ValueKind::kInteger;
      numbered[i].integer = ++autonumber;
    } else if ((column.flags & kColumnGuidAutoNumber) != 0 && column.type == ColumnType::kGuid) {
      numbered[i] = Value{};
      numbered[i].kind = ValueKind::kGuid;
      numbered[i].bytes = NewGuid();
    } else if (column.IsAutoNumber()) {
      throw Error("Column \"" + column.name + "\": this kind of AutoNumber cannot be written yet.");
    }
  }
  std::vector<std::uint8_t> encoded = EncodeRow(table, row, 0, LongValuesOf(cache));
  RowPointer where = StoreRow(cache, table, table_name, encoded);
  AddToIndexes(cache, table, table_name, row, where, ace);

  Page& definition = cache.Modify(table.page);
  PutU32(definition.bytes, kTdefRowCountOffset, table.row_count + 1);
  PutU32(definition.bytes, kTdefAutoNumberOffset, autonumber);
  return where;
}

void UpdateRow(PageCache& cache, const std::string& table_name, const TableDefinition& table,
               RowPointer row, std::span<const Value> values, bool ace) {
  std::uint16_t slot = LiveSlot(cache, table.page, row, table_name);
  const bool indexed = !table.real_indexes.empty();
  LocatedRow stored = LocateRow(cache, row);
  std::vector<Value> old_values;
  if (indexed) old_values = IndexedValues(cache, table, stored, row);
  // Where the content lies: the row's own slot, or the slot it moved to.
  RowPointer home = row;
  if ((slot & kSlotOverflow) != 0) {
    ByteReader reader(DataPageView(*cache.Get(row.page)).Slot(row.row).bytes, row.page);
    home = RowPointer::FromStored(reader.U32(0));
  }

  // AutoNumber values never change: they are taken from the stored row.
  std::vector<Value> row_values(values.begin(), values.end());
  if (row_values.size() == table.columns.size()) {
    RowLayout layout(table, stored.bytes, stored.page->number);
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      const ColumnDefinition& column = table.columns[i];
      if (column.IsAutoNumber()) {
        row_values[i] = DecodeValue(cache, column, layout.Slice(column), stored.page->number);
      }
    }
  }
  std::size_t old_size = stored.bytes.size();
  std::vector<std::uint8_t> bytes = EncodeRow(table, row_values, old_size, LongValuesOf(cache));
  if (indexed) ReplaceIndexEntries(cache, table, table_name, old_values, row_values, row, ace);

  if (bytes.size() == old_size) {
    // Fits where the row is now (padded to its old size): overwrite in place.
    auto start = static_cast<std::size_t>(stored.bytes.data() - stored.page->bytes.data());
    Page& page = cache.Modify(home.page);
    std::copy(bytes.begin(), bytes.end(), page.bytes.begin() + static_cast<std::ptrdiff_t>(start));
    return;
  }
  // Grown: the content moves to a new slot that scans skip (0x8000); the row's own slot keeps
  // its number, holds a pointer to the content and carries 0x4000.
  std::size_t own_size = DataPageView(*cache.Get(row.page)).Slot(row.row).bytes.size();
  if (own_size < 4) {
    throw Error("A row of table \"" + table_name + "\" is too short to be moved; it cannot grow.");
  }
  RowPointer moved = StoreRow(cache, table, table_name, bytes);
  {
    Page& page = cache.Modify(moved.page);
    std::size_t at = kDataSlotsOffset + std::size_t{2} * moved.row;
    PutU16(page.bytes, at, static_cast<std::uint16_t>(GetU16(page.bytes, at) | kSlotDeleted));
  }
  if (home != row) MarkDeleted(cache, home);  // the previous moved copy
  Page& page = cache.Modify(row.page);
  std::size_t slot_at = kDataSlotsOffset + std::size_t{2} * row.row;
  std::size_t start = GetU16(page.bytes, slot_at) & kSlotOffsetMask;
  PutU32(page.bytes, start, (moved.page << 8) | moved.row);
  PutU16(page.bytes, slot_at,
         static_cast<std::uint16_t>(GetU16(page.bytes, slot_at) | kSlotOverflow));
}

}  // namespace vellutab::accessdb
