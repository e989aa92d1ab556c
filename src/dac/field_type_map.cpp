/*
 * Translates Access column type texts and computed value kinds into field types and sizes. Both
 * type functions compare only the base name produced by BaseName, so "varchar (50)" and
 * "VARCHAR(50)" map alike. The unicode flag only chooses between the wide and narrow text and memo
 * types.
 */
#include "dac/field_type_map.h"

#include <charconv>
#include <string>

#include "platform/text.h"

namespace vellutab {
namespace {

// The type name without its "(...)" part, upper-cased.
std::string BaseName(std::string_view declared_type) {
  // With no "(", find returns npos and substr keeps the whole text, so "bit" becomes "BIT".
  std::size_t open = declared_type.find('(');
  return text::UpperCase(text::Trim(declared_type.substr(0, open)));
}

}  // namespace

TFieldType FieldTypeOfDeclaredType(std::string_view declared_type, bool unicode) {
  std::string base = BaseName(declared_type);
  if (base == "BIT") return TFieldType::ftBoolean;
  if (base == "BYTE") return TFieldType::ftWord;
  if (base == "SMALLINT") return TFieldType::ftSmallint;
  if (base == "INTEGER") return TFieldType::ftInteger;
  if (base == "COUNTER") return TFieldType::ftAutoInc;
  if (base == "BIGINT") return TFieldType::ftLargeint;
  if (base == "CURRENCY") return TFieldType::ftCurrency;
  if (base == "REAL" || base == "DOUBLE") return TFieldType::ftFloat;
  if (base == "DECIMAL") return TFieldType::ftBCD;
  if (base == "DATETIME") return TFieldType::ftDateTime;
  if (base == "VARCHAR") return unicode ? TFieldType::ftWideString : TFieldType::ftString;
  if (base == "LONGCHAR") return unicode ? TFieldType::ftWideMemo : TFieldType::ftMemo;
  if (base == "LONGBINARY") return TFieldType::ftBlob;
  if (base == "VARBINARY") return TFieldType::ftVarBytes;
  if (base == "GUID") return TFieldType::ftGuid;
  if (base == "BINARY") return TFieldType::ftBytes;
  return TFieldType::ftUnknown;
}

std::size_t FieldSizeOfDeclaredType(std::string_view declared_type) {
  std::string base = BaseName(declared_type);
  // Only these two types carry a size here; DECIMAL(p,s) and every other type give 0.
  if (base != "VARCHAR" && base != "VARBINARY") return 0;
  std::size_t open = declared_type.find('(');
  if (open == std::string_view::npos) return 0;
  std::size_t size = 0;
  std::string_view digits = declared_type.substr(open + 1);
  // from_chars stops at the first non-digit, so "VARCHAR(50)" gives 50. A failed parse, such as
  // "VARCHAR( 50)" with a blank, leaves size at 0.
  std::from_chars(digits.data(), digits.data() + digits.size(), size);
  return size;
}

TFieldType FieldTypeOfValue(accessdb::ValueKind kind, bool unicode) {
  using accessdb::ValueKind;
  switch (kind) {
    case ValueKind::kBoolean:
      return TFieldType::ftBoolean;
    case ValueKind::kInteger:
      return TFieldType::ftInteger;
    case ValueKind::kCurrency:
      return TFieldType::ftCurrency;
    case ValueKind::kSingle:
    case ValueKind::kDouble:
      return TFieldType::ftFloat;
    case ValueKind::kDateTime:
      return TFieldType::ftDateTime;
    case ValueKind::kDecimal:
      return TFieldType::ftBCD;
    case ValueKind::kGuid:
      return TFieldType::ftGuid;
    case ValueKind::kBinary:
      return TFieldType::ftBlob;
    // Null, text and the extended date/time kind all fall through to the text type chosen below.
    case ValueKind::kNull:
    case ValueKind::kText:
    case ValueKind::kDateTimeExtended:
      break;
  }
  return unicode ? TFieldType::ftWideString : TFieldType::ftString;
}

}  // namespace vellutab
