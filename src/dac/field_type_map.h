#pragma once

// Which field type a result column reports. Columns read straight from a table carry their Access
// type (the engine's declared type texts); computed columns take the type of their first value.
//
//   Access column            declared type     field type
//   Yes/No                   BIT               ftBoolean
//   Byte                     BYTE              ftWord
//   Integer                  SMALLINT          ftSmallint
//   Long Integer             INTEGER           ftInteger
//   AutoNumber               COUNTER           ftAutoInc
//   Large Number             BIGINT            ftLargeint
//   Currency                 CURRENCY          ftCurrency
//   Single, Double           REAL, DOUBLE      ftFloat
//   Decimal                  DECIMAL(p,s)      ftBCD
//   Date/Time                DATETIME          ftDateTime
//   Text                     VARCHAR(n)        ftWideString with Unicode, else ftString
//   Memo                     LONGCHAR          ftWideMemo with Unicode, else ftMemo
//   OLE Object               LONGBINARY        ftBlob
//   Binary                   VARBINARY(n)      ftVarBytes
//   Replication ID           GUID              ftGuid
//   anything else            BINARY            ftBytes

#include <cstddef>
#include <string_view>

#include "accessdb/value.h"
#include "contracts/field_type.h"

namespace vellutab {

// The field type of a declared type text; ftUnknown for an empty or unknown text.
TFieldType FieldTypeOfDeclaredType(std::string_view declared_type, bool unicode);

// The size a declared type gives (characters of VARCHAR(n), bytes of VARBINARY(n)), else 0.
std::size_t FieldSizeOfDeclaredType(std::string_view declared_type);

// The field type of a computed column by the kind of its value: whole numbers ftInteger, reals
// ftFloat, text ftWideString / ftString, bytes ftBlob, booleans ftBoolean, and ftWideString /
// ftString for a null (what an empty computed text shows as).
TFieldType FieldTypeOfValue(accessdb::ValueKind kind, bool unicode);

}  // namespace vellutab
