/*
 * Maps column type codes to the size their value takes in a row's fixed area and to the names
 * Access shows. Codes without a named case fall through to a size of 0 or to a hex name.
 */
#include "accessdb/storage/column_type.h"

#include <cstdio>

namespace vellutab::accessdb {

bool IsKnownColumnType(std::uint8_t code) {
  // Accepts 0x01 to 0x0D and 0x0F to 0x14, so 0x0E and anything above 0x14 count as unknown.
  return (code >= 0x01 && code <= 0x0D) || (code >= 0x0F && code <= 0x14);
}

std::size_t FixedValueSize(ColumnType type) {
  switch (type) {
    case ColumnType::kByte:
      return 1;
    case ColumnType::kInteger:
      return 2;
    case ColumnType::kLong:
    case ColumnType::kSingle:
    case ColumnType::kComplex:
      return 4;
    case ColumnType::kCurrency:
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
    case ColumnType::kBigInt:
      return 8;
    case ColumnType::kGuid:
      return 16;
    case ColumnType::kDecimal:
      return 17;
    case ColumnType::kDateTimeExtended:
      return 42;
    // Boolean, Text, Binary, Memo, OLE and the unnamed codes all end here with 0.
    default:
      return 0;
  }
}

std::string ColumnTypeName(ColumnType type) {
  switch (type) {
    case ColumnType::kBoolean:
      return "Yes/No";
    case ColumnType::kByte:
      return "Byte";
    case ColumnType::kInteger:
      return "Integer";
    case ColumnType::kLong:
      return "Long Integer";
    case ColumnType::kCurrency:
      return "Currency";
    case ColumnType::kSingle:
      return "Single";
    case ColumnType::kDouble:
      return "Double";
    case ColumnType::kDateTime:
      return "Date/Time";
    case ColumnType::kBinary:
      return "Binary";
    case ColumnType::kText:
      return "Text";
    case ColumnType::kOle:
      return "OLE Object";
    case ColumnType::kMemo:
      return "Memo";
    case ColumnType::kGuid:
      return "Replication ID";
    case ColumnType::kDecimal:
      return "Decimal";
    case ColumnType::kComplex:
      return "Complex";
    case ColumnType::kBigInt:
      return "Large Number";
    case ColumnType::kDateTimeExtended:
      return "Date/Time Extended";
    default:
      // Codes 0x0D and 0x11 have no name and join out-of-range codes below.
      break;
  }
  char text[16];
  // 16 bytes suffice: the code is at most 0xFF, so "Type 0x" plus two hex digits and the
  // terminator take 10; 0x11, for instance, gives "Type 0x11".
  std::snprintf(text, sizeof text, "Type 0x%02X", static_cast<unsigned>(type));
  return text;
}

}  // namespace vellutab::accessdb
