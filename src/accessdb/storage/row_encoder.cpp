#include "accessdb/storage/row_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "accessdb/storage/text_codec.h"
#include "accessdb/storage/value_decoder.h"
#include "platform/error.h"

namespace vellutab::accessdb {

namespace {

constexpr std::size_t kExtendedDateSize = 42;
constexpr std::size_t kPageSizeHint = 4096;  // no row is longer than a page
constexpr std::size_t kMaxTextBytes = 510;

constexpr std::size_t kLongValueHeaderSize = 12;
constexpr std::uint8_t kLongValueInlineFlag = 0x80;

template <typename T>
void PutAt(std::vector<std::uint8_t>& out, std::size_t offset, T value) {
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(out.data() + offset, &value, sizeof value);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

[[noreturn]] void Refuse(const ColumnDefinition& column, const std::string& why) {
  throw Error("Column \"" + column.name + "\": " + why);
}

// UTF-8 to UTF-16LE; surrogate pairs for code points beyond the BMP.
std::vector<std::uint8_t> Utf8ToUtf16(const ColumnDefinition& column, const std::string& text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<std::uint8_t>(text[i]);
    int extra = byte < 0x80 ? 0 : byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
      Refuse(column, "the text is not valid UTF-8.");
    }
    std::uint32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) Refuse(column, "the text is not valid UTF-8.");
      code = (code << 6) | (next & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    auto put = [&out](std::uint32_t unit) {
      out.push_back(static_cast<std::uint8_t>(unit));
      out.push_back(static_cast<std::uint8_t>(unit >> 8));
    };
    if (code >= 0x10000) {
      code -= 0x10000;
      put(0xD800 + (code >> 10));
      put(0xDC00 + (code & 0x3FF));
    } else {
      put(code);
    }
  }
  return out;
}

// Sign byte (0x80 negative), then the 128-bit magnitude as four little-endian 32-bit words, most
// significant word first. The value must carry the column's scale and fit its precision.
void EncodeDecimal(const ColumnDefinition& column, const Value& value,
                   std::vector<std::uint8_t>& row, std::size_t at) {
  if (value.kind != ValueKind::kDecimal) Refuse(column, "a decimal value is needed.");
  const DecimalValue& decimal = value.decimal;
  if (decimal.scale != column.scale) {
    Refuse(column, "the value " + DecimalToText(decimal) + " does not have " +
                       std::to_string(column.scale) + " decimal places.");
  }
  __extension__ using Wide = unsigned __int128;
  Wide magnitude = (static_cast<Wide>(decimal.high) << 64) | decimal.low;
  Wide limit = 1;
  for (int digit = 0; digit < column.precision; ++digit)
    limit *= 10;
  if (magnitude >= limit) {
    Refuse(column, "the value " + DecimalToText(decimal) + " has more than " +
                       std::to_string(column.precision) + " digits.");
  }
  row[at] = decimal.negative && magnitude != 0 ? 0x80 : 0x00;
  const std::uint32_t words[4] = {
      static_cast<std::uint32_t>(decimal.high >> 32), static_cast<std::uint32_t>(decimal.high),
      static_cast<std::uint32_t>(decimal.low >> 32), static_cast<std::uint32_t>(decimal.low)};
  for (std::size_t w = 0; w < 4; ++w)
    PutAt(row, at + 1 + 4 * w, words[w]);
}

void EncodeFixed(const ColumnDefinition& column, const Value& value, std::vector<std::uint8_t>& row,
                 std::size_t at) {
  auto integer_in = [&](std::int64_t low, std::int64_t high) {
    if (value.kind != ValueKind::kInteger || value.integer < low || value.integer > high) {
      Refuse(column, "the value " + std::to_string(value.integer) + " does not fit.");
    }
    return value.integer;
  };
  auto real = [&] {
    if (value.kind == ValueKind::kInteger) return static_cast<double>(value.integer);
    return value.real;
  };
  switch (column.type) {
    case ColumnType::kByte:
      PutAt(row, at, static_cast<std::uint8_t>(integer_in(0, 255)));
      break;
    case ColumnType::kInteger:
      PutAt(row, at, static_cast<std::int16_t>(integer_in(-32768, 32767)));
      break;
    case ColumnType::kLong:
      PutAt(row, at, static_cast<std::int32_t>(integer_in(INT32_MIN, INT32_MAX)));
      break;
    case ColumnType::kBigInt:
      PutAt(row, at, integer_in(INT64_MIN, INT64_MAX));
      break;
    case ColumnType::kCurrency:
      if (value.kind != ValueKind::kCurrency) Refuse(column, "a currency value is needed.");
      PutAt(row, at, value.integer);
      break;
    case ColumnType::kSingle:
      PutAt(row, at, static_cast<float>(real()));
      break;
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
      PutAt(row, at, real());
      break;
    case ColumnType::kGuid:
      if (value.bytes.size() != 16) Refuse(column, "a GUID needs 16 bytes.");
      std::memcpy(row.data() + at, value.bytes.data(), 16);
      break;
    case ColumnType::kDecimal:
      EncodeDecimal(column, value, row, at);
      break;
    case ColumnType::kText: {
      // A fixed-length text is padded with blanks to the column's length.
      std::vector<std::uint8_t> text = Utf8ToUtf16(column, value.bytes);
      if (text.size() > column.length) {
        Refuse(column, "the value is longer than the column allows.");
      }
      for (std::size_t i = 0; i < column.length; ++i)
        row[at + i] = i < text.size() ? text[i] : (i % 2 == 0 ? ' ' : 0);
      break;
    }
    case ColumnType::kDateTimeExtended:
      // The 41 characters "DDDDDDDDDDDDDDDDDDD:TTTTTTTTTTTTTTTTTTT:7" as read, then a NUL.
      if (value.kind != ValueKind::kDateTimeExtended ||
          value.bytes.size() != kExtendedDateSize - 1) {
        Refuse(column, "an extended date/time value is needed.");
      }
      std::memcpy(row.data() + at, value.bytes.data(), value.bytes.size());
      row[at + value.bytes.size()] = 0;
      break;
    default:
      Refuse(column, "values of this type cannot be written yet.");
  }
}

// The size EncodeFixed writes for `column`.
std::size_t FixedSize(const ColumnDefinition& column) {
  return column.type == ColumnType::kText ? column.length : FixedValueSize(column.type);
}

// The inline form of a long value (long_value.h): total length with flag 0x80 in the top byte, a
// zero pointer and a zero word, then the payload.
std::vector<std::uint8_t> InlineLongValue(const ColumnDefinition& column,
                                          std::vector<std::uint8_t> payload,
                                          const LongValueWriter& long_values) {
  if (payload.size() > kMaxInlineLongValue && long_values) {
    auto descriptor = long_values(column, payload);
    return std::vector<std::uint8_t>(descriptor.begin(), descriptor.end());
  }
  if (payload.size() > kMaxInlineLongValue) {
    Refuse(column, "Memo and OLE Object values longer than " + std::to_string(kMaxInlineLongValue) +
                       " bytes cannot be written yet.");
  }
  std::vector<std::uint8_t> bytes(kLongValueHeaderSize + payload.size(), 0);
  auto length = static_cast<std::uint32_t>(payload.size());
  bytes[0] = static_cast<std::uint8_t>(length);
  bytes[1] = static_cast<std::uint8_t>(length >> 8);
  bytes[2] = static_cast<std::uint8_t>(length >> 16);
  bytes[3] = kLongValueInlineFlag;
  std::copy(payload.begin(), payload.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(kLongValueHeaderSize));
  return bytes;
}

// A calculated column's value behind its wrapper (value_decoder.h): 16 zero bytes, the length,
// the value, 3 zero bytes.
std::vector<std::uint8_t> WrapCalculated(std::span<const std::uint8_t> data) {
  constexpr std::size_t kPadding = 3;
  std::vector<std::uint8_t> out(kCalculatedDataOffset + data.size() + kPadding, 0);
  PutAt(out, kCalculatedLengthOffset, static_cast<std::uint32_t>(data.size()));
  std::copy(data.begin(), data.end(),
            out.begin() + static_cast<std::ptrdiff_t>(kCalculatedDataOffset));
  return out;
}

// A Decimal result in the calculated form: 2 bytes (the length that follows), the scale, the
// sign, then the 96-bit magnitude as its high 32-bit word and its low 64 bits, each little-endian.
std::vector<std::uint8_t> CalculatedDecimal(const ColumnDefinition& column, const Value& value) {
  if (value.kind != ValueKind::kDecimal) Refuse(column, "a decimal value is needed.");
  const DecimalValue& decimal = value.decimal;
  if ((decimal.high >> 32) != 0) Refuse(column, "the value has more than 28 digits.");
  std::vector<std::uint8_t> out(16, 0);
  PutAt(out, 0, static_cast<std::uint16_t>(out.size() - 2));
  out[2] = decimal.scale;
  out[3] = decimal.negative && (decimal.high | decimal.low) != 0 ? 0x80 : 0x00;
  PutAt(out, 4, static_cast<std::uint32_t>(decimal.high));
  PutAt(out, 8, decimal.low);
  return out;
}

// The stored form of calculated column `column`'s result `value`, of the column's result type.
std::vector<std::uint8_t> EncodeCalculated(const ColumnDefinition& column, const Value& value,
                                           const LongValueWriter& long_values) {
  ColumnDefinition result = column;
  result.type = column.result_type.value_or(column.type);
  result.extra_flags = static_cast<std::uint8_t>(column.extra_flags & ~kColumnCalculated);
  std::vector<std::uint8_t> data;
  switch (result.type) {
    case ColumnType::kBoolean:
      data.push_back(value.integer != 0 ? 0xFF : 0x00);
      break;
    case ColumnType::kText: {
      // Access compresses the text inside the wrapper whatever the column's flag says.
      data = Utf8ToUtf16(result, value.bytes);
      if (data.size() > kMaxTextBytes) Refuse(column, "the value is longer than 255 characters.");
      if (auto compressed = CompressText(data)) data = std::move(*compressed);
      break;
    }
    case ColumnType::kMemo:
      return InlineLongValue(result, WrapCalculated(Utf8ToUtf16(result, value.bytes)), long_values);
    case ColumnType::kDecimal:
      data = CalculatedDecimal(result, value);
      break;
    default:
      if (FixedValueSize(result.type) == 0) {
        Refuse(column, "results of this type cannot be written yet.");
      }
      data.resize(FixedValueSize(result.type));
      EncodeFixed(result, value, data, 0);
      break;
  }
  return WrapCalculated(data);
}

bool AllowsCompression(const ColumnDefinition& column) {
  return (column.extra_flags & kColumnCompressedUnicode) != 0;
}

// Memo text as Access stores it: compressed when that is shorter and the value then stays in the
// row (whatever the column says), or goes to one long-value row and the column allows it; plain
// on a chain.
std::vector<std::uint8_t> MemoPayload(const ColumnDefinition& column,
                                      std::vector<std::uint8_t> plain) {
  auto compressed = CompressText(plain);
  if (!compressed) return plain;
  if (compressed->size() <= kMaxInlineLongValue) return *compressed;
  if (AllowsCompression(column) && compressed->size() <= kMaxSingleLongValue) return *compressed;
  return plain;
}

// Appends the stored form of variable column `column`'s `value` to `out`.
void AppendVariable(const ColumnDefinition& column, const Value& value,
                    const LongValueWriter& long_values, std::vector<std::uint8_t>& out) {
  auto append = [&out](const std::vector<std::uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  if (column.type == ColumnType::kMemo) {
    append(InlineLongValue(column, MemoPayload(column, Utf8ToUtf16(column, value.bytes)),
                           long_values));
    return;
  }
  if (column.type == ColumnType::kOle) {
    append(InlineLongValue(
        column, std::vector<std::uint8_t>(value.bytes.begin(), value.bytes.end()), long_values));
    return;
  }
  std::vector<std::uint8_t> bytes;
  if (column.type == ColumnType::kText) {
    const std::string& text = value.bytes;
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c > 0; });
    // ASCII without NUL, the common case, compresses to its own bytes behind the mark once
    // that is shorter (three characters on): what CompressText makes of its UTF-16 form.
    if (ascii && text.size() > 2 && AllowsCompression(column)) {
      if (2 * text.size() > column.length) {
        Refuse(column, "the value is longer than the column allows.");
      }
      out.push_back(0xFF);
      out.push_back(0xFE);
      out.insert(out.end(), text.begin(), text.end());
      return;
    }
    bytes = Utf8ToUtf16(column, text);
  } else if (column.type == ColumnType::kBinary) {
    bytes.assign(value.bytes.begin(), value.bytes.end());
  } else if (FixedValueSize(column.type) > 0 && column.type != ColumnType::kComplex) {
    // Types of a fixed size that ACE keeps among the variable columns (Decimal in Access 2010+
    // tables, Large Number, some Long and GUID columns): the same bytes, in the variable area.
    bytes.resize(FixedValueSize(column.type));
    EncodeFixed(column, value, bytes, 0);
    append(bytes);
    return;
  } else {
    Refuse(column, "values of this type cannot be written yet.");
  }
  if (bytes.size() > column.length) {
    Refuse(column, "the value is longer than the column allows.");
  }
  if (column.type == ColumnType::kText && AllowsCompression(column)) {
    if (auto compressed = CompressText(bytes)) {
      append(*compressed);
      return;
    }
  }
  append(bytes);
}

// Per-row bookkeeping, on the stack for every table Access makes (255 columns at most); larger
// counts, which only a damaged definition gives, go to the heap.
template <typename T>
class RowScratch {
 public:
  explicit RowScratch(std::size_t size) : size_(size) {
    if (size > kOnStack) {
      heap_.resize(size);
    } else {
      std::fill_n(stack_.begin(), size, T{});
    }
  }
  T& operator[](std::size_t i) { return size_ > kOnStack ? heap_[i] : stack_[i]; }
  std::size_t Size() const { return size_; }

 private:
  static constexpr std::size_t kOnStack = 256;
  std::array<T, kOnStack> stack_;
  std::vector<T> heap_;
  std::size_t size_;
};

}  // namespace

std::vector<std::uint8_t> EncodeRow(const TableDefinition& table, std::span<const Value> values,
                                    std::size_t min_size, const LongValueWriter& long_values) {
  if (values.size() != table.columns.size()) {
    throw Error("A row needs " + std::to_string(table.columns.size()) + " values, not " +
                std::to_string(values.size()) + ".");
  }
  std::uint16_t column_count = table.max_columns;
  std::size_t fixed_end = 0;
  std::uint16_t variable_count = 0;
  for (const auto& column : table.columns) {
    column_count = std::max<std::uint16_t>(column_count, column.number + 1);
    if (column.type == ColumnType::kBoolean && !column.IsCalculated()) continue;
    if (column.IsFixed()) {
      fixed_end = std::max<std::size_t>(fixed_end, column.fixed_offset + column.length);
    } else {
      variable_count = std::max<std::uint16_t>(variable_count, column.var_index + 1);
    }
  }

  // Variable data is appended in column order, each value where its slot says; slots in another
  // order than their columns are put in slot order at the end.
  struct Slot {  // trivial, so that RowScratch sets only the slots the table has
    std::size_t start;
    std::size_t size;
  };
  RowScratch<Slot> slots(variable_count);
  RowScratch<std::uint8_t> mask((column_count + 7u) / 8u);
  std::size_t expected_size = 2 + fixed_end + std::size_t{2} * variable_count + 4 + mask.Size();
  for (const Value& value : values)
    expected_size += value.bytes.size() + 2;
  std::vector<std::uint8_t> row;
  row.reserve(std::min<std::size_t>(expected_size, kPageSizeHint));
  row.resize(2 + fixed_end, 0);
  PutAt(row, 0, column_count);
  bool slot_order = true;
  std::size_t last_slot = 0;

  for (std::size_t i = 0; i < values.size(); ++i) {
    const ColumnDefinition& column = table.columns[i];
    const Value& value = values[i];
    bool present = !value.IsNull();
    bool variable = false;
    const std::size_t start = row.size();
    if (column.IsCalculated()) {
      // The caller computes the result (the SQL layer does); it is kept among the variable
      // columns, a Yes/No result too.
      if (column.IsFixed()) Refuse(column, "fixed-length calculated columns cannot be written.");
      if (present) {
        const std::vector<std::uint8_t> stored = EncodeCalculated(column, value, long_values);
        row.insert(row.end(), stored.begin(), stored.end());
        variable = true;
      }
    } else if (column.type == ColumnType::kBoolean) {
      present = present && value.integer != 0;
    } else if (present && column.IsFixed()) {
      if (column.fixed_offset + FixedSize(column) > fixed_end) {
        Refuse(column, "its stored size does not fit the fixed area.");
      }
      EncodeFixed(column, value, row, 2 + column.fixed_offset);
    } else if (present) {
      AppendVariable(column, value, long_values, row);
      variable = true;
    }
    if (variable) {
      if (slots[column.var_index].size > 0 || column.var_index < last_slot) slot_order = false;
      last_slot = column.var_index;
      slots[column.var_index] = {start, row.size() - start};
    }
    if (present) mask[column.number / 8] |= static_cast<std::uint8_t>(1u << (column.number % 8));
  }

  if (!slot_order) {
    const std::vector<std::uint8_t> data(row.begin() + static_cast<std::ptrdiff_t>(2 + fixed_end),
                                         row.end());
    row.resize(2 + fixed_end);
    for (std::uint16_t j = 0; j < variable_count; ++j) {
      if (slots[j].size == 0) continue;  // placed below
      const auto from = data.begin() + static_cast<std::ptrdiff_t>(slots[j].start - 2 - fixed_end);
      const std::size_t start = row.size();
      row.insert(row.end(), from, from + static_cast<std::ptrdiff_t>(slots[j].size));
      slots[j].start = start;
    }
  }
  // A slot without a value starts where the next one does.
  std::size_t next_start = row.size();
  for (std::uint16_t j = variable_count; j-- > 0;) {
    if (slots[j].size == 0) slots[j].start = next_start;
    next_start = slots[j].start;
  }
  std::size_t trailer = mask.Size() + (variable_count > 0 ? 2u * variable_count + 4u : 0u);
  std::size_t data_end = row.size();
  if (data_end + trailer < min_size) row.resize(min_size - trailer, 0);
  if (variable_count > 0) {
    PutU16(row, static_cast<std::uint16_t>(data_end));  // end of variable data
    for (std::uint16_t j = variable_count; j-- > 0;)
      PutU16(row, static_cast<std::uint16_t>(slots[j].start));
    PutU16(row, variable_count);
  }
  for (std::size_t b = 0; b < mask.Size(); ++b)
    row.push_back(mask[b]);
  return row;
}

}  // namespace vellutab::accessdb
