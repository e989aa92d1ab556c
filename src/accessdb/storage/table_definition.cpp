/*
 * Parses a table definition that may span a chain of TDEF pages into a TableDefinition.
 * LoadDefinitionBytes joins the chain into one logical byte buffer, and ReadTableDefinition walks
 * that buffer with a single running offset through the sections in their stored order: index
 * counters, column descriptors, column names, real indexes, logical indexes, their names and the
 * long-value maps. Each section's position depends on the lengths of every section before it, so
 * the reads must stay in this order. Columns are re-sorted by number only at the very end.
 */
#include "accessdb/storage/table_definition.h"

#include <algorithm>
#include <unordered_set>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/text_codec.h"

namespace vellutab::accessdb {

namespace {

// A definition longer than this many pages is taken as a continuation loop.
constexpr std::size_t kMaxDefinitionPages = 256;

// Follows the next-page pointer at offset 4 until it reads 0, appending each visited page number
// to `pages`. The first page is kept whole, so logical offsets equal first-page offsets.
std::vector<std::uint8_t> LoadDefinitionBytes(PageCache& cache, PageNumber first,
                                              std::vector<PageNumber>& pages) {
  std::vector<std::uint8_t> bytes;
  std::unordered_set<PageNumber> seen;
  PageNumber current = first;
  while (current != 0) {
    // A page seen twice, or a 257th distinct page, is reported as damaged instead of looping
    // forever.
    if (!seen.insert(current).second || seen.size() > kMaxDefinitionPages) {
      ThrowDamaged("table definition pages form a loop", current);
    }
    PageRef page = cache.Get(current);
    if (page->Type() != static_cast<std::uint8_t>(PageType::kTableDefinition)) {
      ThrowDamaged("a table definition page has the wrong page type", current);
    }
    pages.push_back(current);
    auto data = page->Bytes();
    if (bytes.empty()) {
      bytes.assign(data.begin(), data.end());
    } else {
      // Continuation pages add only their bytes from offset 8 on, because their own page header is
      // not part of the logical definition.
      bytes.insert(bytes.end(), data.begin() + kTdefPageHeader, data.end());
    }
    current = ByteReader(data, current).U32(kTdefNextPageOffset);
  }
  return bytes;
}

// Reads "2-byte byte length + UTF-16LE" names, advancing `offset`.
std::string ReadName(const ByteReader& reader, std::size_t& offset) {
  // `length` counts bytes, not characters: a 5-character name stores 10 and moves `offset` on by
  // 12.
  std::uint16_t length = reader.U16(offset);
  auto bytes = reader.Bytes(offset + 2, length);
  offset += 2u + length;
  return DecodeStoredText(bytes);
}

}  // namespace

// Linear scan that returns the first column with this number, or nullptr when none has it.
const ColumnDefinition* TableDefinition::ColumnByNumber(std::uint16_t number) const {
  for (const auto& column : columns) {
    if (column.number == number) return &column;
  }
  return nullptr;
}

TableDefinition ReadTableDefinition(PageCache& cache, PageNumber page) {
  TableDefinition table;
  table.page = page;
  std::vector<std::uint8_t> bytes = LoadDefinitionBytes(cache, page, table.definition_pages);
  ByteReader reader(bytes, page);

  table.row_count = reader.U32(kTdefRowCountOffset);
  table.last_autonumber = reader.U32(kTdefAutoNumberOffset);
  table.autonumber_increment = reader.U32(kTdefAutoIncrementOffset);
  table.last_complex_autonumber = reader.U32(kTdefComplexAutoNumberOffset);
  table.table_type = reader.U8(kTdefTableTypeOffset);
  table.max_columns = reader.U16(kTdefMaxColumnsOffset);
  table.variable_columns = reader.U16(kTdefVarColumnsOffset);
  std::uint16_t column_count = reader.U16(kTdefColumnCountOffset);
  std::uint32_t logical_count = reader.U32(kTdefLogicalIndexCountOffset);
  std::uint32_t real_count = reader.U32(kTdefRealIndexCountOffset);
  table.owned_pages = RowPointer::FromStored(reader.U32(kTdefOwnedMapOffset));
  table.free_pages = RowPointer::FromStored(reader.U32(kTdefFreeMapOffset));

  // Counts are checked against the bytes they would need before anything is allocated.
  if (static_cast<std::uint64_t>(real_count) * (kRealIndexCounterSize + kRealIndexSize) +
          static_cast<std::uint64_t>(logical_count) * kLogicalIndexSize +
          static_cast<std::uint64_t>(column_count) * kColumnDescriptorSize >
      bytes.size()) {
    // Each real index needs 12 + 52 = 64 bytes. For example, 2 real indexes, 1 logical index and 3
    // columns need at least 128 + 28 + 75 = 231 bytes. The 64-bit products keep huge stored counts
    // from wrapping. Names and the header are not counted, so this check only bounds the resize
    // calls below.
    reader.Fail("the table definition's counts exceed its length");
  }

  // One running offset; every section below starts where the previous one ended.
  std::size_t offset = kTdefBodyOffset;
  table.real_indexes.resize(real_count);
  for (std::uint32_t i = 0; i < real_count; ++i) {
    // The first 4 bytes of each counter block carry nothing a reader needs.
    table.real_indexes[i].unique_entry_count = reader.U32(offset + 4);
    offset += kRealIndexCounterSize;
  }

  table.columns.resize(column_count);
  for (auto& column : table.columns) {
    ByteReader d = reader.Sub(offset, kColumnDescriptorSize);
    // A type code this engine does not know stays as it is: its values read as raw bytes, and
    // the rest of the table stays readable.
    column.type = static_cast<ColumnType>(d.U8(0));
    column.number = d.U16(5);
    column.var_index = d.U16(7);
    column.flags = d.U8(15);
    column.extra_flags = d.U8(16);
    column.fixed_offset = d.U16(21);
    column.length = d.U16(23);
    // Bytes 11–14 are shared. Decimal reads precision and scale, Complex reads a 4-byte id, and
    // Text and Memo read a 2-byte sort order plus a version at 14. Other types leave these fields
    // at their defaults.
    if (column.type == ColumnType::kDecimal) {
      column.precision = d.U8(11);
      column.scale = d.U8(12);
    } else if (column.type == ColumnType::kComplex) {
      column.complex_id = d.U32(11);
    } else if (column.type == ColumnType::kText || column.type == ColumnType::kMemo) {
      column.sort_order = d.U16(11);
      column.sort_version = d.U8(14);
    }
    offset += kColumnDescriptorSize;
  }
  for (auto& column : table.columns)
    column.name = ReadName(reader, offset);

  for (auto& index : table.real_indexes) {
    ByteReader d = reader.Sub(offset, kRealIndexSize);
    // Ten 3-byte slots start at offset 4: a column number, then a flag byte whose bit 0x01 means
    // ascending. Slots holding 0xFFFF are skipped rather than treated as the end, so later slots
    // are still read after a gap.
    for (std::size_t slot = 0; slot < kMaxIndexColumns; ++slot) {
      std::uint16_t number = d.U16(4 + 3 * slot);
      if (number == 0xFFFF) continue;
      index.columns.push_back({number, (d.U8(6 + 3 * slot) & 0x01) != 0});
    }
    index.usage_map = RowPointer::FromStored(d.U32(34));
    index.root_page = d.U32(38);
    index.flags = d.U8(46);
    offset += kRealIndexSize;
  }
  // Real indexes are numbered by their position in the definition, which is the value a logical
  // index's real_index is checked against below.
  for (std::uint32_t i = 0; i < real_count; ++i)
    table.real_indexes[i].number = i;

  table.logical_indexes.resize(logical_count);
  for (auto& index : table.logical_indexes) {
    ByteReader d = reader.Sub(offset, kLogicalIndexSize);
    index.number = d.U32(4);
    index.real_index = d.U32(8);
    // Checked here so that later lookups by real_index stay within real_indexes.
    if (index.real_index >= real_count) d.Fail("a logical index names a missing real index");
    index.foreign_key_role = d.U8(12);
    index.other_index = d.U32(13);
    index.other_table = d.U32(17);
    index.cascade_updates = d.U8(21);
    index.cascade_deletes = d.U8(22);
    std::uint8_t kind = d.U8(23);
    // Kind bytes above 2 are read as a normal index rather than rejected.
    index.kind = kind <= 2 ? static_cast<IndexKind>(kind) : IndexKind::kNormal;
    offset += kLogicalIndexSize;
  }
  for (auto& index : table.logical_indexes)
    index.name = ReadName(reader, offset);

  // Long-value column maps: present in Jet 4 / ACE definitions, ended by 0xFFFF. Older writers
  // may stop at the definition's end instead.
  while (offset + 2 <= bytes.size()) {
    std::uint16_t number = reader.U16(offset);
    // Stops at the 0xFFFF terminator, or when fewer than 10 bytes remain for a full entry, so a
    // definition that simply ends there still reads.
    if (number == 0xFFFF || offset + kLongValueMapSize > bytes.size()) break;
    ByteReader d = reader.Sub(offset, kLongValueMapSize);
    table.long_value_maps.push_back(
        {number, RowPointer::FromStored(d.U32(2)), RowPointer::FromStored(d.U32(6))});
    offset += kLongValueMapSize;
  }

  // Names were attached before this sort, so each name moves with its descriptor. Stored order may
  // differ from column-number order.
  std::sort(table.columns.begin(), table.columns.end(),
            [](const auto& a, const auto& b) { return a.number < b.number; });
  return table;
}

}  // namespace vellutab::accessdb
