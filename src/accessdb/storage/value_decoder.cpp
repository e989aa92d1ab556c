#include "accessdb/storage/value_decoder.h"

#include <cstdio>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/long_value.h"
#include "accessdb/storage/text_codec.h"

namespace vellutab::accessdb {

namespace {

std::string AsString(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string DecodeLongText(const std::string& payload) {
  return DecodeStoredText(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
}

}  // namespace

std::optional<Value> DecodeFixedSizeValue(ColumnType type, const ByteReader& reader) {
  Value value;
  switch (type) {
    case ColumnType::kByte:
      value.kind = ValueKind::kInteger;
      value.integer = reader.U8(0);
      break;
    case ColumnType::kInteger:
      value.kind = ValueKind::kInteger;
      value.integer = static_cast<std::int16_t>(reader.U16(0));
      break;
    case ColumnType::kLong:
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
      value.real = reader.F64(0);
      break;
    case ColumnType::kGuid:
      value.kind = ValueKind::kGuid;
      value.bytes = AsString(reader.Bytes(0, 16));
      break;
    default:
      return std::nullopt;
  }
  return value;
}

Value DecodeValue(PageCache& cache, const ColumnDefinition& column, const ColumnSlice& slice,
                  PageNumber page) {
  Value value;
  if (column.type == ColumnType::kBoolean) {
    value.kind = ValueKind::kBoolean;
    value.integer = slice.present ? 1 : 0;
    return value;
  }
  if (!slice.present) return value;

  ByteReader reader(slice.bytes, page);
  if (column.IsCalculated()) {
    // ACE keeps a calculated column's result behind a 16-byte header and a 4-byte length.
    std::uint32_t length = reader.U32(kCalculatedLengthOffset);
    if (length == 0) return value;
    ColumnSlice inner{true, reader.Bytes(kCalculatedDataOffset, length)};
    ColumnDefinition plain = column;
    plain.extra_flags = static_cast<std::uint8_t>(plain.extra_flags & ~kColumnCalculated);
    return DecodeValue(cache, plain, inner, page);
  }
  std::size_t needed = FixedValueSize(column.type);
  // Variable-length storage of fixed-size types (ACE does that) may leave a value empty.
  if (needed > 0 && slice.bytes.empty() && !column.IsFixed()) return value;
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
  for (int i = 20; i < 32; ++i) {
    if (stored[i] < '0' || stored[i] > '9') return stored;
    seconds = seconds * 10 + (stored[i] - '0');
  }
  std::string fraction = stored.substr(32, 7);
  if (days > 3652058 || seconds >= 86400) return stored;
  // Day 0 is 0001-01-01, which is OLE day -693593.
  CalendarTime when;
  if (!OleDateToCalendar(static_cast<double>(days - 693593), when)) return stored;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02lld:%02lld:%02lld.%s", when.year, when.month,
                when.day, seconds / 3600, seconds / 60 % 60, seconds % 60, fraction.c_str());
  return text;
}

}  // namespace vellutab::accessdb
