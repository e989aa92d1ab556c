#pragma once

// Column type codes of Jet 4 / ACE table definitions (mdbtools HACKING "Column Types"; Jackcess
// DataType) and the size each occupies in a row.

#include <cstdint>
#include <string>

namespace vellutab::accessdb {

enum class ColumnType : std::uint8_t {
  kBoolean = 0x01,   // null-mask bit only
  kByte = 0x02,      // 1 byte unsigned
  kInteger = 0x03,   // int16
  kLong = 0x04,      // int32
  kCurrency = 0x05,  // int64 = value * 10000
  kSingle = 0x06,    // IEEE float
  kDouble = 0x07,    // IEEE double
  kDateTime = 0x08,  // double, days since 1899-12-30
  kBinary = 0x09,    // up to 510 bytes
  kText = 0x0A,      // UTF-16LE or compressed, up to 255 characters
  kOle = 0x0B,       // long value
  kMemo = 0x0C,      // long value, text
  kUnknown0D = 0x0D,
  kGuid = 0x0F,              // 16 bytes
  kDecimal = 0x10,           // 17 bytes: sign, 4 x 32-bit words most significant first
  kUnknown11 = 0x11,         // treated as binary
  kComplex = 0x12,           // int32 key into a hidden flat table
  kBigInt = 0x13,            // int64
  kDateTimeExtended = 0x14,  // 42 ASCII bytes
};

// True for the type codes above.
bool IsKnownColumnType(std::uint8_t code);

// The size of a value in the fixed area, 0 for types whose size the descriptor gives (text,
// binary) and for Boolean.
std::size_t FixedValueSize(ColumnType type);

// Access's name for the type ("Long Integer", "Text", ...); "Type 0xNN" for unknown codes.
std::string ColumnTypeName(ColumnType type);

// True for Memo and OLE, whose row bytes are a long-value descriptor.
inline bool IsLongValue(ColumnType type) {
  return type == ColumnType::kMemo || type == ColumnType::kOle;
}

}  // namespace vellutab::accessdb
