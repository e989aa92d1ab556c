/*
 * Turns the bytes a row holds for one column into a Value. DecodeValue is the entry point.
 * Calculated columns go to DecodeCalculatedValue, which strips the wrapper and, for most result
 * types, calls DecodeValue again with a plain copy of the column. Fixed-size types go through
 * DecodeFixedSizeValue, while Text, Memo, OLE, Decimal and extended dates are handled in
 * DecodeValue's own switch. Memo and OLE slices are only a reference, so their contents are
 * fetched through the page cache by ReadLongValue before decoding. ExtendedDateText stands apart:
 * it reformats the stored text of an extended date for display.
 */
#include "accessdb/storage/value_decoder.h"

#include <algorithm>
#include <cstdio>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/long_value.h"
#include "accessdb/storage/text_codec.h"

namespace vellutab::accessdb {

namespace {

// Copies the bytes unchanged, with no text decoding; used for GUID, binary and extended-date
// values, whose bytes are kept as they are.
std::string AsString(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A long value's payload arrives as a std::string; viewing it as bytes lets Memo text go through
// the same DecodeStoredText as inline Text.
std::string DecodeLongText(const std::string& payload) {
  return DecodeStoredText(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
}

// The value inside a calculated column's wrapper (see the header).
std::span<const std::uint8_t> UnwrapCalculated(std::span<const std::uint8_t> stored,
                                               PageNumber page) {
  ByteReader reader(stored, page);
  // The length at offset 16 bounds the value, so the padding after it is never taken as data.
  std::uint32_t length = reader.U32(kCalculatedLengthOffset);
  return reader.Bytes(kCalculatedDataOffset, length);
}

Value DecodeCalculatedDecimal(std::span<const std::uint8_t> data, PageNumber page) {
  constexpr std::size_t kMagnitudeOffset = 4;
  constexpr std::uint8_t kMaxPrecision = 28;
  ByteReader reader(data, page);
  // Rounds the bytes after offset 4 down to whole 4-byte words and caps them at 16: 12 bytes after
  // the header give 12, while 21 give 20 and then the cap of 16.
  std::size_t count = std::min<std::size_t>((reader.Size() - kMagnitudeOffset) / 4 * 4, 16);
  auto stored = reader.Bytes(kMagnitudeOffset, count);
  std::vector<std::uint8_t> magnitude(stored.begin(), stored.end());
  std::size_t at = 0;
  // Undoes the stored order into one big-endian run. With count 12, the first word is reversed
  // alone, then bytes 4..11 as one 8-byte group. With count 16 there are two 8-byte groups and no
  // lone word.
  if (count % 8 != 0) {
    std::reverse(magnitude.begin(), magnitude.begin() + 4);
    at = 4;
  }
  for (; at < count; at += 8)
    std::reverse(magnitude.begin() + static_cast<std::ptrdiff_t>(at),
                 magnitude.begin() + static_cast<std::ptrdiff_t>(at + 8));
  Value value;
  value.kind = ValueKind::kDecimal;
  // Fills the 128-bit magnitude from the big-endian bytes: all but the last eight shift into high,
  // the last eight into low. With count 12, bytes 0..3 go into high and bytes 4..11 into low.
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t& part = count - i > 8 ? value.decimal.high : value.decimal.low;
    part = (part << 8) | magnitude[i];
  }
  value.decimal.scale = reader.U8(2);
  value.decimal.negative = (reader.U8(3) & 0x80) != 0;
  // No precision is read from these bytes, so the largest, 28, is given.
  value.decimal.precision = kMaxPrecision;
  return value;
}

Value DecodeCalculatedValue(PageCache& cache, const ColumnDefinition& column,
                            std::span<const std::uint8_t> stored, PageNumber page) {
  // The result type, when the column has one, decides how the wrapped value is read; otherwise the
  // column's own type is used.
  const ColumnType type = column.result_type.value_or(column.type);
  Value value;
  if (type == ColumnType::kMemo) {
    // For a Memo result the stored bytes are a long-value reference and the wrapper sits inside
    // its payload, so the payload is fetched first and unwrapped afterwards.
    std::string payload = ReadLongValue(cache, stored, page);
    auto data = UnwrapCalculated(
        {reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()}, page);
    value.kind = ValueKind::kText;
    value.bytes = DecodeStoredText(data);
    return value;
  }
  auto data = UnwrapCalculated(stored, page);
  if (type == ColumnType::kText) {
    // Text is handled before the empty check below, which is why an empty result still gets the
    // text kind.
    value.kind = ValueKind::kText;  // an empty result is a zero-length text, not null
    value.bytes = DecodeStoredText(data);
    return value;
  }
  // Past Text, an empty wrapped value leaves the default-constructed Value, i.e. null.
  if (data.empty()) return value;
  if (type == ColumnType::kBoolean) {
    value.kind = ValueKind::kBoolean;
    // A plain Yes/No column's value is only the presence of its slice. A calculated Yes/No result
    // is instead one stored byte, and any non-zero byte is true.
    value.integer = data[0] != 0 ? 1 : 0;
    return value;
  }
  if (type == ColumnType::kDecimal) return DecodeCalculatedDecimal(data, page);
  // Every other result type is read as an ordinary column of that type. The copy gets the result
  // type and loses the calculated flag; without clearing the flag, DecodeValue would send it back
  // here and unwrap the bytes a second time.
  ColumnDefinition plain = column;
  plain.type = type;
  plain.extra_flags = static_cast<std::uint8_t>(plain.extra_flags & ~kColumnCalculated);
  return DecodeValue(cache, plain, {true, data}, page);
}

}  // namespace

std::optional<Value> DecodeFixedSizeValue(ColumnType type, const ByteReader& reader) {
  Value value;
  switch (type) {
    case ColumnType::kByte:
      value.kind = ValueKind::kInteger;
      // Byte is unsigned, 0..255. Integer reads 16 bits and casts them to int16_t, so 0xFFFF
      // becomes -1.
      value.integer = reader.U8(0);
      break;
    case ColumnType::kInteger:
      value.kind = ValueKind::kInteger;
      value.integer = static_cast<std::int16_t>(reader.U16(0));
      break;
    case ColumnType::kLong:
    // A complex column's value is its 4-byte key, read as a signed 32-bit number.
    case ColumnType::kComplex:
      value.kind = ValueKind::kInteger;
      value.integer = reader.I32(0);
      break;
    case ColumnType::kBigInt:
      value.kind = ValueKind::kInteger;
      value.integer = static_cast<std::int64_t>(reader.U64(0));
      break;
    case ColumnType::kCurrency:
      value.kind = ValueKind::kCurrency;
      // The integer is kept unscaled; the CSV export divides it by 10000 when formatting.
      value.integer = static_cast<std::int64_t>(reader.U64(0));
      break;
    case ColumnType::kSingle:
      value.kind = ValueKind::kSingle;
      value.real = reader.F32(0);
      break;
    case ColumnType::kDouble:
      value.kind = ValueKind::kDouble;
      value.real = reader.F64(0);
      break;
    case ColumnType::kDateTime:
      value.kind = ValueKind::kDateTime;
      // The 8-byte double is kept as is; it is the day count that OleDateToCalendar converts when
      // the value is formatted.
      value.real = reader.F64(0);
      break;
    case ColumnType::kGuid:
      value.kind = ValueKind::kGuid;
      value.bytes = AsString(reader.Bytes(0, 16));
      break;
    default:
      // Not a fixed-size type, so DecodeValue falls through to its own switch.
      return std::nullopt;
  }
  return value;
}

Value DecodeValue(PageCache& cache, const ColumnDefinition& column, const ColumnSlice& slice,
                  PageNumber page) {
  Value value;
  // Calculated columns are checked first because their bytes are wrapped whatever the type, Yes/No
  // included.
  if (column.IsCalculated()) {
    return slice.present ? DecodeCalculatedValue(cache, column, slice.bytes, page) : value;
  }
  if (column.type == ColumnType::kBoolean) {
    value.kind = ValueKind::kBoolean;
    // A plain Yes/No column has no bytes of its own. A present slice means 1 and an absent one 0,
    // so the value is never null.
    value.integer = slice.present ? 1 : 0;
    return value;
  }
  if (!slice.present) return value;

  ByteReader reader(slice.bytes, page);
  // FixedValueSize is zero for variable-size types, which skip both checks below.
  std::size_t needed = FixedValueSize(column.type);
  // Variable-length storage of fixed-size types (ACE does that) may leave a value empty.
  if (needed > 0 && slice.bytes.empty() && !column.IsFixed()) return value;
  // The length check runs before any read, so a short value (for instance 3 bytes for a 4-byte
  // Long) raises the damaged-file error here.
  if (reader.Size() < needed) reader.Fail("a value is shorter than its column type");

  if (auto fixed = DecodeFixedSizeValue(column.type, reader)) return *fixed;
  switch (column.type) {
    case ColumnType::kText:
      value.kind = ValueKind::kText;
      value.bytes = DecodeStoredText(slice.bytes);
      break;
    case ColumnType::kMemo:
      value.kind = ValueKind::kText;
      value.bytes = DecodeLongText(ReadLongValue(cache, slice.bytes, page));
      break;
    case ColumnType::kOle:
      value.kind = ValueKind::kBinary;
      value.bytes = ReadLongValue(cache, slice.bytes, page);
      break;
    case ColumnType::kDecimal: {
      value.kind = ValueKind::kDecimal;
      // Plain Decimal has the sign in byte 0 and words at 1, 5, 9 and 13, most significant first,
      // joined in pairs into high and low. Unlike the calculated form, precision and scale come
      // from the column.
      value.decimal.negative = (reader.U8(0) & 0x80) != 0;
      value.decimal.high = (static_cast<std::uint64_t>(reader.U32(1)) << 32) | reader.U32(5);
      value.decimal.low = (static_cast<std::uint64_t>(reader.U32(9)) << 32) | reader.U32(13);
      value.decimal.precision = column.precision;
      value.decimal.scale = column.scale;
      break;
    }
    case ColumnType::kDateTimeExtended: {
      value.kind = ValueKind::kDateTimeExtended;
      std::string text = AsString(slice.bytes);
      // Only the text before the first NUL byte is kept; a value with no NUL is kept whole.
      if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
      value.bytes = std::move(text);
      break;
    }
    default:  // Binary and the undocumented codes
      value.kind = ValueKind::kBinary;
      value.bytes = AsString(slice.bytes);
      break;
  }
  return value;
}

std::string ExtendedDateText(const std::string& stored) {
  // "DDDDDDDDDDDDDDDDDDD:TTTTTTTTTTTTTTTTTTT:7": days since 0001-01-01, then seconds (12 digits)
  // and 100-ns units (7 digits) within the day.
  if (stored.size() < 39 || stored[19] != ':') return stored;
  long long days = 0;
  for (int i = 0; i < 19; ++i) {
    if (stored[i] < '0' || stored[i] > '9') return stored;
    days = days * 10 + (stored[i] - '0');
  }
  long long seconds = 0;
  // The 12 digits at 20..31 are whole seconds within the day. The 7 characters at 32..38 are the
  // fraction and are copied without checking.
  for (int i = 20; i < 32; ++i) {
    if (stored[i] < '0' || stored[i] > '9') return stored;
    seconds = seconds * 10 + (stored[i] - '0');
  }
  std::string fraction = stored.substr(32, 7);
  if (days > 3652058 || seconds >= 86400) return stored;
  // Day 0 is 0001-01-01, which is OLE day -693593.
  CalendarTime when;
  // Day 693593 becomes OLE day 0. Only the date part of the conversion is used; the time comes
  // from the seconds.
  if (!OleDateToCalendar(static_cast<double>(days - 693593), when)) return stored;
  char text[48];
  // For example, seconds 45900 print as 12:45:00: 45900/3600 = 12, 45900/60 % 60 = 45, and 45900 %
  // 60 = 0.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02lld:%02lld:%02lld.%s", when.year, when.month,
                when.day, seconds / 3600, seconds / 60 % 60, seconds % 60, fraction.c_str());
  return text;
}

}  // namespace vellutab::accessdb
