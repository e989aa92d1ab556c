#pragma once

// Table definitions (TDEF, page type 0x02) of Jet 4 / ACE, following mdbtools HACKING "Table
// Definition Pages" and Jackcess TableImpl / ColumnImpl / IndexData.
//
// Page header (every TDEF page, continuation pages included):
//   offset  size  meaning
//   0       1     0x02
//   1       1     0x01
//   2       2     free space
//   4       4     next continuation page, 0 if none
// The logical definition is page 1's bytes 0.. followed by bytes 8.. of each continuation page.
//
// Table header (logical offsets):
//   8  4 definition length     16 4 row count          20 4 last autonumber
//   24 4 autonumber increment  28 4 last complex autonumber (ACE)
//   40 1 table type (0x4E user, 0x53 system)          41 2 max column count
//   43 2 variable column count 45 2 column count      47 4 logical index count
//   51 4 real index count      55 4 owned-pages map   59 4 free-space map
// Body: real-index counters (12 bytes each), column descriptors (25 bytes each), column names
// (2-byte length + UTF-16LE), real index definitions (52 bytes each), logical index definitions
// (28 bytes each), logical index names, long-value column maps (10 bytes each, ended by 0xFFFF).
//
// Column descriptor:
//   0 1 type   5 2 column number   7 2 variable-table index   11 4 sort order / precision, scale
//   / complex id   15 1 flags (0x01 fixed, 0x04 autonumber, 0x40 GUID autonumber, 0x80
//   hyperlink)   16 1 extra flags (0x01 compressed Unicode, 0xC0 calculated)   21 2 fixed offset
//   23 2 length
// Real index:
//   4 30 ten (column number 2, flags 1; 0xFFFF unused; flag 0x01 ascending)
//   34 4 usage map   38 4 root page   46 1 flags (0x01 unique, 0x02 ignore nulls, 0x08 required)
// Logical index:
//   4 4 number   8 4 real index   12 1 foreign-key role   13 4 other index   17 4 other table
//   21 1 cascade updates   22 1 cascade deletes / set null   23 1 kind (1 primary key, 2 foreign)

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accessdb/storage/column_type.h"
#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/page_types.h"

namespace vellutab::accessdb {

inline constexpr std::size_t kTdefNextPageOffset = 4;
inline constexpr std::size_t kTdefPageHeader = 8;
inline constexpr std::size_t kTdefLengthOffset = 8;
inline constexpr std::size_t kTdefRowCountOffset = 16;
inline constexpr std::size_t kTdefAutoNumberOffset = 20;
inline constexpr std::size_t kTdefAutoIncrementOffset = 24;
inline constexpr std::size_t kTdefComplexAutoNumberOffset = 28;
inline constexpr std::size_t kTdefTableTypeOffset = 40;
inline constexpr std::size_t kTdefMaxColumnsOffset = 41;
inline constexpr std::size_t kTdefVarColumnsOffset = 43;
inline constexpr std::size_t kTdefColumnCountOffset = 45;
inline constexpr std::size_t kTdefLogicalIndexCountOffset = 47;
inline constexpr std::size_t kTdefRealIndexCountOffset = 51;
inline constexpr std::size_t kTdefOwnedMapOffset = 55;
inline constexpr std::size_t kTdefFreeMapOffset = 59;
inline constexpr std::size_t kTdefBodyOffset = 63;
inline constexpr std::size_t kRealIndexCounterSize = 12;
inline constexpr std::size_t kColumnDescriptorSize = 25;
inline constexpr std::size_t kRealIndexSize = 52;
inline constexpr std::size_t kLogicalIndexSize = 28;
inline constexpr std::size_t kLongValueMapSize = 10;  // column (2) + owned map (4) + free map (4)
inline constexpr std::size_t kMaxIndexColumns = 10;

enum ColumnFlags : std::uint8_t {
  kColumnFixed = 0x01,
  kColumnAutoNumber = 0x04,
  kColumnGuidAutoNumber = 0x40,
  kColumnHyperlink = 0x80,
};
enum ColumnExtraFlags : std::uint8_t {
  kColumnCompressedUnicode = 0x01,
  kColumnCalculated = 0xC0,
};
enum IndexFlags : std::uint8_t {
  kIndexUnique = 0x01,
  kIndexIgnoreNulls = 0x02,
  kIndexRequired = 0x08,
};

struct ColumnDefinition {
  std::string name;
  ColumnType type = ColumnType::kText;
  std::uint16_t number = 0;     // null-mask bit; never reused after a column is deleted
  std::uint16_t var_index = 0;  // slot in the variable-offset table (variable columns)
  std::uint16_t fixed_offset = 0;
  std::uint16_t length = 0;  // bytes (text: 2 per character)
  std::uint8_t flags = 0;
  std::uint8_t extra_flags = 0;
  std::uint8_t precision = 0;    // Decimal
  std::uint8_t scale = 0;        // Decimal
  std::uint16_t sort_order = 0;  // Text/Memo LCID
  std::uint8_t sort_version = 0;
  std::uint32_t complex_id = 0;  // Complex
  // Calculated columns: the type of their values, from the column's ResultType property (the
  // descriptor keeps the type the column was made with). Not stored in the definition.
  std::optional<ColumnType> result_type;

  bool IsFixed() const { return (flags & kColumnFixed) != 0; }
  bool IsAutoNumber() const { return (flags & (kColumnAutoNumber | kColumnGuidAutoNumber)) != 0; }
  bool IsCalculated() const { return (extra_flags & kColumnCalculated) == kColumnCalculated; }
};

struct IndexColumn {
  std::uint16_t column_number = 0;
  bool ascending = true;
};

struct RealIndexDefinition {
  std::uint32_t number = 0;
  std::vector<IndexColumn> columns;
  RowPointer usage_map;
  PageNumber root_page = 0;
  std::uint8_t flags = 0;
  std::uint32_t unique_entry_count = 0;

  bool IsUnique() const { return (flags & kIndexUnique) != 0; }
  bool IgnoresNulls() const { return (flags & kIndexIgnoreNulls) != 0; }
  bool IsRequired() const { return (flags & kIndexRequired) != 0; }
};

enum class IndexKind : std::uint8_t { kNormal = 0, kPrimaryKey = 1, kForeignKey = 2 };

struct LogicalIndexDefinition {
  std::string name;
  std::uint32_t number = 0;
  std::uint32_t real_index = 0;
  IndexKind kind = IndexKind::kNormal;
  std::uint8_t foreign_key_role = 0;  // 1 referenced side, 2 referencing side
  std::uint32_t other_index = 0xFFFFFFFF;
  PageNumber other_table = 0;
  std::uint8_t cascade_updates = 0;
  std::uint8_t cascade_deletes = 0;
};

struct LongValueColumnMaps {
  std::uint16_t column_number = 0;
  RowPointer owned;
  RowPointer free;
};

struct TableDefinition {
  PageNumber page = 0;
  std::uint32_t row_count = 0;
  std::uint32_t last_autonumber = 0;
  std::uint32_t autonumber_increment = 0;
  std::uint32_t last_complex_autonumber = 0;
  std::uint8_t table_type = 0;
  std::uint16_t max_columns = 0;
  std::uint16_t variable_columns = 0;
  std::vector<ColumnDefinition> columns;  // in column-number order
  std::vector<RealIndexDefinition> real_indexes;
  std::vector<LogicalIndexDefinition> logical_indexes;
  RowPointer owned_pages;
  RowPointer free_pages;
  std::vector<LongValueColumnMaps> long_value_maps;
  std::vector<PageNumber> definition_pages;  // the TDEF page and its continuations

  // The column with this number, or null.
  const ColumnDefinition* ColumnByNumber(std::uint16_t number) const;
};

// Reads the definition starting at TDEF page `page`, continuation pages included. Raises the
// damaged-file error when the pages are not a well-formed table definition.
TableDefinition ReadTableDefinition(PageCache& cache, PageNumber page);

}  // namespace vellutab::accessdb
