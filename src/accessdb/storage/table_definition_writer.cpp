/*
 * Serializes a TableDefinition into the TDEF byte layout and lays it out across a chain of TDEF
 * pages. EncodeTableDefinition builds one contiguous buffer: table header, per-index counters,
 * column descriptors and names, real and logical index records, and long-value maps. It then
 * patches the total length into the header. WriteTableDefinition sizes the page chain from that
 * buffer and reuses, frees or allocates continuation pages to match. It then copies the buffer in
 * slices through PageCache::Modify, so every write belongs to the caller's open transaction.
 */
#include "accessdb/storage/table_definition_writer.h"

#include <algorithm>
#include <string_view>

#include "accessdb/storage/byte_writer.h"
#include "accessdb/storage/page_allocator.h"
#include "platform/error.h"
#include "platform/unicode.h"

namespace vellutab::accessdb {

namespace {

constexpr std::uint32_t kDefinitionMagic = 1625;
constexpr std::uint32_t kRealIndexMagic = 1923;
constexpr std::uint16_t kEnglishLcid = 0x0409;
constexpr std::uint8_t kSystemTableType = 0x53;

// The page number goes in the upper 24 bits and the row in the low 8, so page 0x1234, row 3 is
// written as 0x00123403.
void PutPointer(ByteBuilder& out, RowPointer pointer) {
  out.U32((pointer.page << 8) | pointer.row);
}

// 2-byte byte length + UTF-16LE.
void PutName(ByteBuilder& out, const std::string& name) {
  std::string utf16 = unicode::Utf8ToUtf16(name, false);
  // The prefix counts bytes, not characters, so a 40000-character name (80000 bytes) is rejected
  // here before anything is written.
  if (utf16.size() > 0xFFFF) throw Error("The name \"" + name + "\" is too long.");
  out.U16(static_cast<std::uint16_t>(utf16.size()));
  out.Raw(utf16);
}

void PutColumn(ByteBuilder& out, const ColumnDefinition& column, bool system_table) {
  out.U8(static_cast<std::uint8_t>(column.type));
  out.U32(kDefinitionMagic);
  out.U16(column.number);
  out.U16(column.var_index);
  // Non-system tables store the column number plus one in this field, and system tables store 0.
  out.U16(system_table ? 0 : static_cast<std::uint16_t>(column.number + 1));
  // Each branch writes exactly 4 type-specific bytes (1+1+2, 4, 2+1+1, or 2+2), so every column
  // descriptor keeps the same length whatever its type.
  if (column.type == ColumnType::kDecimal) {
    out.U8(column.precision);
    out.U8(column.scale);
    out.U16(0);
  } else if (column.type == ColumnType::kComplex) {
    out.U32(column.complex_id);
  } else if (column.type == ColumnType::kText || column.type == ColumnType::kMemo) {
    out.U16(column.sort_order);
    out.U8(0);
    out.U8(column.sort_version);
  } else {
    out.U16(kEnglishLcid);
    out.U16(0);
  }
  out.U8(column.flags);
  out.U8(column.extra_flags);
  out.U32(0);
  out.U16(column.fixed_offset);
  out.U16(column.length);
}

void PutRealIndex(ByteBuilder& out, const RealIndexDefinition& index) {
  // The check runs before any byte of the record is written, so an oversized index never leaves a
  // partial record in the buffer.
  if (index.columns.size() > kMaxIndexColumns) {
    throw Error("An index has more than " + std::to_string(kMaxIndexColumns) + " columns.");
  }
  out.U32(kRealIndexMagic);
  // Every record has kMaxIndexColumns slots, and unused slots get column 0xFFFF and flag 0, so
  // every real-index record is the same size.
  for (std::size_t slot = 0; slot < kMaxIndexColumns; ++slot) {
    if (slot < index.columns.size()) {
      out.U16(index.columns[slot].column_number);
      out.U8(index.columns[slot].ascending ? 0x01 : 0x00);
    } else {
      out.U16(0xFFFF);
      out.U8(0);
    }
  }
  PutPointer(out, index.usage_map);
  out.U32(index.root_page);
  out.U32(0);
  out.U8(index.flags);
  out.Zeros(5);
}

void PutLogicalIndex(ByteBuilder& out, const LogicalIndexDefinition& index) {
  out.U32(kDefinitionMagic);
  out.U32(index.number);
  out.U32(index.real_index);
  out.U8(index.foreign_key_role);
  out.U32(index.other_index);
  out.U32(index.other_table);
  out.U8(index.cascade_updates);
  out.U8(index.cascade_deletes);
  out.U8(static_cast<std::uint8_t>(index.kind));
  out.U32(0);
}

}  // namespace

std::vector<std::uint8_t> EncodeTableDefinition(const TableDefinition& table) {
  bool system_table = table.table_type == kSystemTableType;
  // Pointers are sorted by column number so table.columns keeps its own order. Descriptors and
  // names are both emitted in this sorted order, so the nth name belongs to the nth descriptor.
  std::vector<const ColumnDefinition*> columns;
  for (const auto& column : table.columns)
    columns.push_back(&column);
  std::sort(columns.begin(), columns.end(),
            [](const auto* a, const auto* b) { return a->number < b->number; });

  ByteBuilder out;
  out.U8(static_cast<std::uint8_t>(PageType::kTableDefinition));
  out.U8(0x01);
  out.U16(0);  // free space: filled per page
  out.U32(0);  // next page: filled per page
  out.U32(0);  // length: filled below
  out.U32(kDefinitionMagic);
  out.U32(table.row_count);
  out.U32(table.last_autonumber);
  out.U32(table.autonumber_increment);
  out.U32(table.last_complex_autonumber);
  out.Zeros(8);
  out.U8(table.table_type);
  out.U16(table.max_columns);
  out.U16(table.variable_columns);
  out.U16(static_cast<std::uint16_t>(table.columns.size()));
  out.U32(static_cast<std::uint32_t>(table.logical_indexes.size()));
  out.U32(static_cast<std::uint32_t>(table.real_indexes.size()));
  PutPointer(out, table.owned_pages);
  PutPointer(out, table.free_pages);

  for (const auto& index : table.real_indexes) {
    out.U32(0);
    out.U32(index.unique_entry_count);
    out.U32(0);
  }
  for (const auto* column : columns)
    PutColumn(out, *column, system_table);
  for (const auto* column : columns)
    PutName(out, column->name);
  for (const auto& index : table.real_indexes)
    PutRealIndex(out, index);
  for (const auto& index : table.logical_indexes)
    PutLogicalIndex(out, index);
  for (const auto& index : table.logical_indexes)
    PutName(out, index.name);
  for (const auto& maps : table.long_value_maps) {
    out.U16(maps.column_number);
    PutPointer(out, maps.owned);
    PutPointer(out, maps.free);
  }
  // 0xFFFF ends the long-value map list; an empty list is just this marker.
  out.U16(0xFFFF);

  std::vector<std::uint8_t> bytes = out.Take();
  PutU32(bytes, kTdefLengthOffset, static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

void WriteTableDefinition(PageCache& cache, TableDefinition& table) {
  std::vector<std::uint8_t> bytes = EncodeTableDefinition(table);
  const std::size_t page_size = cache.PageSize();
  const std::size_t per_continuation = page_size - kTdefPageHeader;
  std::size_t pages_needed = 1;
  // The first page holds page_size bytes, because the buffer already carries its header; each
  // later page holds page_size − kTdefPageHeader. With 4096-byte pages and an 8-byte header, a
  // 9000-byte definition needs 1 + ceil(4904 / 4088) = 3 pages.
  if (bytes.size() > page_size) {
    pages_needed += (bytes.size() - page_size + per_continuation - 1) / per_continuation;
  }
  std::vector<PageNumber> pages = table.definition_pages;
  // The recorded chain is reused only when it starts at table.page; otherwise the chain restarts
  // from table.page alone.
  if (pages.empty() || pages.front() != table.page) pages = {table.page};
  // Surplus pages are dropped from the tail, so the first page and the order of the rest stay
  // intact.
  while (pages.size() > pages_needed) {
    FreePage(cache, pages.back());
    pages.pop_back();
  }
  while (pages.size() < pages_needed)
    pages.push_back(AllocatePage(cache).number);

  std::size_t offset = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    Page& page = cache.Modify(pages[i]);
    // Each page is zeroed first, so bytes left by a longer earlier definition don't trail the new
    // one.
    std::fill(page.bytes.begin(), page.bytes.end(), std::uint8_t{0});
    // The first page takes buffer bytes from offset 0, since the buffer starts with its header.
    // Continuation pages receive data after their own header.
    std::size_t header = i == 0 ? 0 : kTdefPageHeader;
    std::size_t take = std::min(page_size - header, bytes.size() - offset);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), take,
                page.bytes.begin() + static_cast<std::ptrdiff_t>(header));
    offset += take;
    // The type and 0x01 bytes are set on every page; on the first page they repeat what the buffer
    // already holds.
    page.bytes[0] = static_cast<std::uint8_t>(PageType::kTableDefinition);
    page.bytes[1] = 0x01;
    std::size_t used = header + take;
    // Free space is the page size minus the bytes used minus 8, clamped at 0. A 4096-byte page
    // with 3000 bytes used records 1088.
    std::size_t free_space = page_size > used + 8 ? page_size - used - 8 : 0;
    PutU16(page.bytes, 2, static_cast<std::uint16_t>(free_space));
    // Each page links to the next one in the chain, and the last page links to 0.
    PutU32(page.bytes, kTdefNextPageOffset, i + 1 < pages.size() ? pages[i + 1] : 0);
  }
  // The chain is recorded so the next write can reuse, shrink or extend it.
  table.definition_pages = pages;
}

}  // namespace vellutab::accessdb
