/*
 * Turns a TableSpec into a TableDefinition and gives it pages. DefineUserTable checks names and
 * limits, builds the columns in spec order, lays them out and adds indexes through DefineIndex.
 * CreateTablePages then takes a definition page and one data page holding inline usage-map rows:
 * owned and free pages, one per index, and two per Memo/OLE column. It gives each index an empty
 * root leaf and writes the definition last. CreateIndexPages and ReleaseIndexPages do the same
 * work for one index, and ReleaseTablePages frees what a stored definition lists.
 */
#include "accessdb/storage/table_builder.h"

#include <algorithm>
#include <set>

#include "accessdb/storage/byte_writer.h"
#include "accessdb/storage/data_page.h"
#include "accessdb/storage/index_reader.h"
#include "accessdb/storage/page_allocator.h"
#include "accessdb/storage/table_definition_writer.h"
#include "accessdb/storage/usage_map.h"
#include "platform/error.h"
#include "platform/text.h"

namespace vellutab::accessdb {

namespace {

constexpr std::uint8_t kColumnUpdatable = 0x02;
constexpr std::uint8_t kIndexAccessFlag = 0x80;  // set on every index of Access 2000 and later
constexpr std::size_t kMaxColumns = 255;
constexpr std::size_t kMaxNameLength = 64;
// 69 bytes = 1 kind byte + 4-byte first page + 64-byte bitmap.
constexpr std::size_t kMapRowSize = 69;  // inline map: kind, first page, 64-byte bitmap
constexpr std::uint32_t kNoOtherIndex = 0xFFFFFFFF;

Error TableError(const TableSpec& request, const std::string& what) {
  return Error("Table \"" + request.name + "\": " + what);
}

bool IsFixedType(ColumnType type) {
  switch (type) {
    case ColumnType::kText:
    case ColumnType::kMemo:
    case ColumnType::kOle:
    case ColumnType::kBinary:
      return false;
    default:
      return true;
  }
}

// Text length counts characters stored at two bytes each, so 50 gives 100 and 0 means 255, giving
// 510. Binary length counts bytes (0 means 255, at most 510). Memo and OLE store 0.
std::uint16_t StoredLength(const TableSpec& request, const ColumnSpec& column) {
  switch (column.type) {
    case ColumnType::kText: {
      std::uint16_t characters = column.length == 0 ? 255 : column.length;
      if (characters > 255) {
        throw TableError(request, "column \"" + column.name + "\" is longer than 255 characters.");
      }
      return static_cast<std::uint16_t>(2 * characters);
    }
    case ColumnType::kBinary: {
      std::uint16_t bytes = column.length == 0 ? 255 : column.length;
      if (bytes > 510) {
        throw TableError(request, "column \"" + column.name + "\" is longer than 510 bytes.");
      }
      return bytes;
    }
    case ColumnType::kMemo:
    case ColumnType::kOle:
      return 0;
    case ColumnType::kBoolean:
      return 1;
    default:
      return static_cast<std::uint16_t>(FixedValueSize(column.type));
  }
}

void CheckName(const TableSpec& request, const std::string& name, const char* what) {
  // A whitespace-only name is refused. The length limit counts characters of the untrimmed name
  // through CharCount, not bytes.
  std::string_view trimmed = text::Trim(name);
  if (trimmed.empty()) throw TableError(request, std::string(what) + " has no name.");
  if (text::CharCount(name) > kMaxNameLength) {
    throw TableError(request,
                     std::string(what) + " name \"" + name + "\" is longer than 64 characters.");
  }
}

}  // namespace

TableDefinition DefineUserTable(const TableSpec& request, std::uint16_t sort_order,
                                std::uint8_t sort_version) {
  CheckName(request, request.name, "the table");
  if (request.columns.empty()) throw TableError(request, "a table needs at least one column.");
  if (request.columns.size() > kMaxColumns) throw TableError(request, "more than 255 columns.");
  TableDefinition table;
  table.table_type = kUserTableType;
  table.autonumber_increment = 1;
  bool have_autonumber = false;
  for (std::size_t i = 0; i < request.columns.size(); ++i) {
    const ColumnSpec& spec_column = request.columns[i];
    CheckName(request, spec_column.name, "a column");
    // Each column is compared with the earlier ones, case ignored, so "ID" and "id" clash.
    for (std::size_t j = 0; j < i; ++j) {
      if (text::SameText(request.columns[j].name, spec_column.name)) {
        throw TableError(request, "the column name \"" + spec_column.name + "\" appears twice.");
      }
    }
    ColumnDefinition column;
    column.name = spec_column.name;
    column.type = spec_column.type;
    // The column number is the spec position; LayOutColumns orders by it.
    column.number = static_cast<std::uint16_t>(i);
    column.length = StoredLength(request, spec_column);
    column.flags = kColumnUpdatable;
    if (IsFixedType(column.type)) column.flags |= kColumnFixed;
    // Only one AutoNumber column is allowed: Long gets the counter flag, Guid gets the GUID flag,
    // and any other type is refused.
    if (spec_column.auto_number) {
      if (have_autonumber)
        throw TableError(request, "a table can have only one AutoNumber column.");
      have_autonumber = true;
      if (column.type == ColumnType::kLong) {
        column.flags |= kColumnAutoNumber;
      } else if (column.type == ColumnType::kGuid) {
        column.flags |= kColumnGuidAutoNumber;
      } else {
        throw TableError(request, "column \"" + column.name + "\" cannot be an AutoNumber.");
      }
    }
    // Text and Memo columns carry the database's sort order and version and are flagged for
    // compressed Unicode.
    if (column.type == ColumnType::kText || column.type == ColumnType::kMemo) {
      column.sort_order = sort_order;
      column.sort_version = sort_version;
      column.extra_flags = kColumnCompressedUnicode;
    }
    if (column.type == ColumnType::kDecimal) {
      if (spec_column.precision < 1 || spec_column.precision > 28 ||
          spec_column.scale > spec_column.precision) {
        throw TableError(request,
                         "column \"" + column.name + "\" has a precision or scale out of range.");
      }
      column.precision = spec_column.precision;
      column.scale = spec_column.scale;
    }
    table.columns.push_back(column);
  }
  // Layout runs before the indexes are defined; DefineIndex only looks columns up by name.
  LayOutColumns(table);

  for (const IndexSpec& index : request.indexes)
    DefineIndex(request.name, table, index);
  return table;
}

void DefineIndex(const std::string& table_name, TableDefinition& table, const IndexSpec& request) {
  auto fail = [&](const std::string& what) {
    return Error("Table \"" + table_name + "\": " + what);
  };
  if (text::Trim(request.name).empty()) throw fail("an index has no name.");
  if (text::CharCount(request.name) > kMaxNameLength) {
    throw fail("index name \"" + request.name + "\" is longer than 64 characters.");
  }
  if (request.columns.empty() || request.columns.size() > kMaxIndexColumns) {
    throw fail("index \"" + request.name + "\" needs 1 to 10 columns.");
  }
  // The new logical number is one past the highest existing one (0 for the first index); the same
  // loop refuses a duplicate name or a second primary key.
  std::uint32_t number = 0;
  for (const auto& logical : table.logical_indexes) {
    if (text::SameText(logical.name, request.name)) {
      throw fail("the index name \"" + request.name + "\" appears twice.");
    }
    if (request.primary_key && logical.kind == IndexKind::kPrimaryKey) {
      throw fail("a table can have only one primary key.");
    }
    number = std::max(number, logical.number + 1);
  }
  RealIndexDefinition real;
  // The real index number is the count of existing real indexes, so every call adds its own real
  // index and shares none.
  real.number = static_cast<std::uint32_t>(table.real_indexes.size());
  for (std::size_t c = 0; c < request.columns.size(); ++c) {
    auto column = std::find_if(table.columns.begin(), table.columns.end(), [&](const auto& known) {
      return text::SameText(known.name, request.columns[c]);
    });
    if (column == table.columns.end()) {
      throw fail("index \"" + request.name + "\" names the unknown column \"" + request.columns[c] +
                 "\".");
    }
    // When descending is shorter than the column list, the remaining columns are ascending; the
    // pair's second field is true for ascending.
    bool descending = c < request.descending.size() && request.descending[c];
    real.columns.push_back({column->number, !descending});
  }
  real.flags = kIndexAccessFlag;
  // A primary key is also marked unique and required.
  if (request.unique || request.primary_key) real.flags |= kIndexUnique;
  if (request.primary_key) real.flags |= kIndexRequired;

  LogicalIndexDefinition logical;
  logical.name = request.name;
  logical.number = number;
  logical.real_index = real.number;
  logical.kind = request.primary_key ? IndexKind::kPrimaryKey : IndexKind::kNormal;
  logical.other_index = kNoOtherIndex;
  table.real_indexes.push_back(std::move(real));
  table.logical_indexes.push_back(std::move(logical));
}

void LayOutColumns(TableDefinition& table) {
  std::vector<ColumnDefinition*> ordered;
  for (auto& column : table.columns)
    ordered.push_back(&column);
  std::sort(ordered.begin(), ordered.end(),
            [](const auto* a, const auto* b) { return a->number < b->number; });
  // Example: Long #0, Text #1, Double #2 gives the Long fixed offset 0, the Text var_index 0, and
  // the Double the offset just past the Long's FixedValueSize.
  std::uint16_t fixed_offset = 0;
  std::uint16_t var_index = 0;
  std::uint16_t max_number = 0;
  for (ColumnDefinition* column : ordered) {
    max_number =
        std::max<std::uint16_t>(max_number, static_cast<std::uint16_t>(column->number + 1));
    if (column->IsFixed()) {
      column->fixed_offset = fixed_offset;
      column->var_index = 0;
      fixed_offset = static_cast<std::uint16_t>(fixed_offset + FixedValueSize(column->type));
    } else {
      column->var_index = var_index++;
      column->fixed_offset = 0;
    }
  }
  table.variable_columns = var_index;
  // max_columns only grows, so a definition that already counts more columns keeps its value.
  table.max_columns = std::max<std::uint16_t>(table.max_columns, max_number);
}

namespace {

// Puts a fresh inline map covering `first_page` on, listing `pages`, onto `map_page`.
RowPointer AddMapRow(PageCache& cache, PageNumber map_page, PageNumber first_page) {
  // The bitmap starts zeroed, so the new map lists no page; PlaceRow decides the slot, which is
  // returned as the map's pointer.
  std::vector<std::uint8_t> row(kMapRowSize, 0);
  row[0] = kInlineMap;
  PutU32(row, kInlineMapStartOffset, first_page);
  return PlaceRow(cache.Modify(map_page), row);
}

void WriteEmptyLeaf(Page& page, PageNumber table_page) {
  page.bytes[0] = static_cast<std::uint8_t>(PageType::kIndexLeaf);
  page.bytes[1] = 0x01;
  // Bytes 2–3 hold the free space (page size minus kIndexEntriesOffset) and bytes 4–7 the owning
  // table's definition page.
  PutU16(page.bytes, 2, static_cast<std::uint16_t>(page.bytes.size() - kIndexEntriesOffset));
  PutU32(page.bytes, 4, table_page);
}

// Gives `index` a usage-map row on `map_page` and an empty root leaf listed in it.
void MakeIndexRoot(PageCache& cache, PageNumber table_page, RealIndexDefinition& index,
                   PageNumber map_page, PageNumber window) {
  // The map row is added before the root is allocated, and the root is then listed in it.
  index.usage_map = AddMapRow(cache, map_page, window);
  Page& root = AllocatePage(cache);
  WriteEmptyLeaf(root, table_page);
  index.root_page = root.number;
  AddToUsageMap(cache, index.usage_map, root.number);
}

// Marks the usage-map row at `map` deleted after clearing it.
void BlankMapRow(PageCache& cache, RowPointer map) {
  ClearUsageMap(cache, map);
  Page& page = cache.Modify(map.page);
  // Slot entries are two bytes from kDataSlotsOffset; the deleted flag sits in the high byte at
  // at+1.
  std::size_t at = kDataSlotsOffset + std::size_t{2} * map.row;
  page.bytes[at + 1] |= static_cast<std::uint8_t>(kSlotDeleted >> 8);
}

// Index pages listed in an index's usage map.
std::vector<PageNumber> IndexPages(PageCache& cache, const RealIndexDefinition& index) {
  std::vector<PageNumber> pages;
  if (index.usage_map.IsNull()) return pages;
  for (PageNumber page : ReadUsageMap(cache, index.usage_map)) {
    // Only index leaf and node pages are kept, because the map may still list pages since reused
    // as another type.
    std::uint8_t type = cache.Get(page)->Type();
    if (type == static_cast<std::uint8_t>(PageType::kIndexLeaf) ||
        type == static_cast<std::uint8_t>(PageType::kIndexNode)) {
      pages.push_back(page);
    }
  }
  return pages;
}

}  // namespace

void CreateIndexPages(PageCache& cache, TableDefinition& table, std::size_t real_index) {
  PageNumber map_page = table.owned_pages.page;
  // The owned-pages map's page is reused when it has room for one more 69-byte row; otherwise a
  // new data page with owner 0 is started. The window is the page count rounded down to a multiple
  // of 8 (1003 gives 1000). The definition is not written here, so the new usage_map and root_page
  // live only in `table` until the caller writes it.
  if (map_page == 0 || !RowFits(*cache.Get(map_page), 0, kMapRowSize)) {
    Page& fresh = AllocatePage(cache);
    StartDataPage(fresh, 0);
    map_page = fresh.number;
  }
  MakeIndexRoot(cache, table.page, table.real_indexes[real_index], map_page,
                cache.PageCount() / 8 * 8);
}

void ReleaseIndexPages(PageCache& cache, const TableDefinition& table, std::size_t real_index) {
  const RealIndexDefinition& index = table.real_indexes[real_index];
  // Pages are freed before the map row is blanked, because IndexPages reads that map.
  for (PageNumber page : IndexPages(cache, index))
    FreePage(cache, page);
  if (!index.usage_map.IsNull()) BlankMapRow(cache, index.usage_map);
}

void CreateTablePages(PageCache& cache, TableDefinition& table,
                      std::optional<PageNumber> definition_page) {
  table.page = definition_page ? *definition_page : AllocatePage(cache).number;
  table.definition_pages = {table.page};
  // A caller-supplied definition page must lie inside the file.
  if (cache.PageCount() <= table.page) {
    throw Error("A table definition page lies beyond the end of the file.");
  }
  Page& map_page = AllocatePage(cache);
  StartDataPage(map_page, 0);
  const PageNumber map_number = map_page.number;
  // Window example: map page 13 gives 8; every map row made below starts at that window.
  const PageNumber window = map_number / 8 * 8;

  table.owned_pages = AddMapRow(cache, map_number, window);
  table.free_pages = AddMapRow(cache, map_number, window);
  for (auto& index : table.real_indexes)
    MakeIndexRoot(cache, table.page, index, map_number, window);
  table.long_value_maps.clear();
  for (const auto& column : table.columns) {
    if (!IsLongValue(column.type)) continue;
    // Room for both rows of the pair is checked before either is added, so a column never ends up
    // with only an owned map.
    if (!RowFits(*cache.Get(map_number), 0, 2 * kMapRowSize)) {
      throw Error("The table has too many Memo and OLE Object columns for its page maps.");
    }
    RowPointer owned = AddMapRow(cache, map_number, window);
    RowPointer free = AddMapRow(cache, map_number, window);
    table.long_value_maps.push_back({column.number, owned, free});
  }
  // The definition is written last so it records every map pointer and root page set above.
  WriteTableDefinition(cache, table);
}

void ReleaseTablePages(PageCache& cache, PageNumber definition_page) {
  // Works from the definition stored on the page, not from any copy held in memory.
  TableDefinition table = ReadTableDefinition(cache, definition_page);
  std::set<PageNumber> pages;
  for (PageNumber page : ReadUsageMap(cache, table.owned_pages)) {
    PageRef data = cache.Get(page);
    // Only data pages that still name this table are freed, the same test as Table::IsOwnDataPage.
    if (data->Type() == static_cast<std::uint8_t>(PageType::kData) &&
        DataPageView(*data).Owner() == table.page) {
      pages.insert(page);
    }
  }
  // Pages are gathered into a set, so a page reached twice is freed once.
  std::vector<RowPointer> maps = {table.owned_pages, table.free_pages};
  for (const auto& index : table.real_indexes) {
    if (index.usage_map.IsNull()) continue;
    maps.push_back(index.usage_map);
    for (PageNumber page : IndexPages(cache, index))
      pages.insert(page);
  }
  for (const auto& lv : table.long_value_maps) {
    maps.push_back(lv.owned);
    maps.push_back(lv.free);
  }
  // Map rows are blanked while their page is still allocated, before any page is freed.
  for (RowPointer map : maps) {
    if (!map.IsNull()) BlankMapRow(cache, map);
  }
  for (PageNumber page : table.definition_pages)
    pages.insert(page);
  for (PageNumber page : pages)
    FreePage(cache, page);
}

}  // namespace vellutab::accessdb
