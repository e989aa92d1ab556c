#include "accessdb/storage/row_layout.h"

namespace vellutab::accessdb {

RowLayout::RowLayout(const TableDefinition& table, std::span<const std::uint8_t> row,
                     PageNumber page)
    : reader_(row, page) {
  column_count_ = reader_.U16(0);
  std::size_t mask_size = (column_count_ + 7u) / 8u;
  if (mask_size + kRowColumnCountSize > row.size()) reader_.Fail("a row is shorter than its mask");
  mask_offset_ = row.size() - mask_size;
  has_variable_ = table.variable_columns > 0;
  if (has_variable_) {
    var_count_ = reader_.U16(mask_offset_ - 2);
    // v start offsets plus the end-of-data offset precede the count.
    std::size_t table_size = std::size_t{2} * var_count_ + 2u;
    if (mask_offset_ < 2 + table_size + kRowColumnCountSize) {
      reader_.Fail("a row's variable-column table is larger than the row");
    }
    var_table_end_ = mask_offset_ - 2;
    var_data_end_ = reader_.U16(var_table_end_ - 2 - std::size_t{2} * var_count_);
    if (var_data_end_ > var_table_end_ - table_size) {
      reader_.Fail("a row's variable data overlaps its trailer");
    }
  }
}

bool RowLayout::NullMaskBit(std::uint16_t number) const {
  return (reader_.U8(mask_offset_ + number / 8u) & (1u << (number % 8u))) != 0;
}

ColumnSlice RowLayout::Slice(const ColumnDefinition& column) const {
  if (column.number >= column_count_) return {};
  ColumnSlice slice;
  slice.present = NullMaskBit(column.number);
  // A Yes/No is its null-mask bit, unless calculated: those keep their value in the row.
  if (!slice.present || (column.type == ColumnType::kBoolean && !column.IsCalculated())) {
    return slice;
  }

  if (column.IsFixed()) {
    std::size_t start = kRowColumnCountSize + column.fixed_offset;
    std::size_t length = column.length;
    // A row written before a fixed column was added has no room for it: the value is null.
    std::size_t limit = has_variable_ ? var_data_end_ : mask_offset_;
    if (start + length > limit) return {};
    slice.bytes = reader_.Bytes(start, length);
    return slice;
  }
  if (column.var_index >= var_count_) return {};
  std::size_t start = reader_.U16(var_table_end_ - 2 - std::size_t{2} * column.var_index);
  std::size_t end = reader_.U16(var_table_end_ - 4 - std::size_t{2} * column.var_index);
  if (start > end || end > var_data_end_ || start < kRowColumnCountSize) {
    reader_.Fail("a variable column's offsets are out of order");
  }
  slice.bytes = reader_.Bytes(start, end - start);
  return slice;
}

}  // namespace vellutab::accessdb
