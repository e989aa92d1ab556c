#pragma once

// The stored form of one row (Jet 4 / ACE; mdbtools HACKING "Data Rows", Jackcess
// TableImpl.getRowColumn). From the row start:
//
//   offset   size  meaning
//   0        2     column count when the row was written
//   2        ...   fixed area: column c at 2 + its fixed offset, its length bytes
//   ...      ...   variable data
// and from the row end E backwards (m = null mask bytes = ceil(column count / 8)):
//   E-m      m     null mask, bit n (LSB first) for column number n; 1 = not null
//   E-m-2    2     number of variable columns v in this row       } only when the table has
//   E-m-4-2j 2     start of variable column j (j = 0..v-1)        } variable columns
//   E-m-4-2v 2     end of variable data                            }
// Variable column j spans [start j, start j+1), the last up to the end of variable data.
// Boolean columns have no bytes: their null-mask bit is the value.

#include <cstdint>
#include <span>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/table_definition.h"

namespace vellutab::accessdb {

inline constexpr std::size_t kRowColumnCountSize = 2;

// Where one column's bytes are in a row.
struct ColumnSlice {
  bool present = false;  // false: null (or, for Yes/No, false)
  std::span<const std::uint8_t> bytes;
};

// Parses the row's trailer once and hands out column slices. Raises the damaged-file error when
// the row's counts or offsets do not fit inside it.
class RowLayout {
 public:
  RowLayout(const TableDefinition& table, std::span<const std::uint8_t> row, PageNumber page);

  // The bytes of `column`; not present when null or when the row predates the column.
  ColumnSlice Slice(const ColumnDefinition& column) const;

 private:
  bool NullMaskBit(std::uint16_t number) const;

  ByteReader reader_;
  std::uint16_t column_count_ = 0;
  std::size_t mask_offset_ = 0;
  bool has_variable_ = false;
  std::uint16_t var_count_ = 0;
  std::size_t var_table_end_ = 0;  // offset just after the "start of variable column 0" entry
  std::size_t var_data_end_ = 0;
};

}  // namespace vellutab::accessdb
