#pragma once

// Builds the stored form of a row, the inverse of RowLayout (row_layout.h holds the byte table:
// column count, fixed area, variable data, then from the end the null mask, the variable column
// count, the variable column starts and the end of variable data).

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "accessdb/storage/table_definition.h"
#include "accessdb/storage/value.h"

namespace vellutab::accessdb {

// Stores a Memo / OLE Object payload longer than the inline limit outside the row and returns
// the 12-byte descriptor the row keeps (long_value.h).
using LongValueWriter = std::function<std::array<std::uint8_t, 12>(
    const ColumnDefinition& column, std::span<const std::uint8_t> payload)>;

// Long values of up to this many bytes stay inside the row; up to kMaxSingleLongValue they take
// one long-value row, beyond that a chain.
inline constexpr std::size_t kMaxInlineLongValue = 64;
inline constexpr std::size_t kMaxSingleLongValue = 3816;

// The row bytes for `values`, one per column in `table.columns` order. Text is stored as
// UTF-16LE, compressed (text_codec.h) where that is shorter and the column allows it; Memo text
// likewise, and compressed whenever it then fits in the row. Memo and OLE Object values of up to
// 64 bytes are stored inline, longer ones through `long_values`. Raises Error naming the column
// when a value does not fit its column, and for what cannot be written yet (longer Memo and OLE
// Object values without a writer, complex values). Calculated columns take the result their
// caller computed, of the column's result type, in Access's wrapper (value_decoder.h). A row
// shorter than `min_size` is padded to it with zeros between its data and its trailer, where
// readers never look.
std::vector<std::uint8_t> EncodeRow(const TableDefinition& table, std::span<const Value> values,
                                    std::size_t min_size = 0,
                                    const LongValueWriter& long_values = nullptr);

}  // namespace vellutab::accessdb
