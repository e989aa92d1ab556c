#pragma once

#include <optional>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/row_layout.h"
#include "accessdb/storage/table_definition.h"
#include "accessdb/storage/value.h"

namespace vellutab::accessdb {

// Calculated columns (ACE 14+) store their result as: 16 bytes of header, a 4-byte length, the
// value, 3 bytes of padding. The value has the result type's usual form except for Yes/No (one
// byte, non-zero true) and Decimal: 2 bytes (a length or 0), the scale, the sign byte (0x80
// negative), then the magnitude in whole 4-byte words, at most 16 bytes: an odd leading word
// byte-reversed, then 8-byte groups byte-reversed, together big-endian. A Memo result is a long
// value whose payload is wrapped the same way.
inline constexpr std::size_t kCalculatedLengthOffset = 16;
inline constexpr std::size_t kCalculatedDataOffset = 20;

// The value of `column` from its slice of a row on page `page`; long values are read through
// `cache`. Decimal: sign byte (0x80 negative) then four 32-bit little-endian words, most
// significant first. Raises the damaged-file error when the bytes are too short for the type.
Value DecodeValue(PageCache& cache, const ColumnDefinition& column, const ColumnSlice& slice,
                  PageNumber page);

// The value of a type stored in a fixed number of bytes (Byte, Integer, Long, Large Number,
// Currency, Single, Double, Date/Time, GUID, and the 4-byte key of a complex column), read from the
// start of `reader`; nothing for any other type. Raises the damaged-file error when the bytes are
// too short.
std::optional<Value> DecodeFixedSizeValue(ColumnType type, const ByteReader& reader);

// Readable form of a "Date/Time Extended" value ("2020-06-17 12:45:00.1234567"), or the stored
// text when it is not in the expected shape.
std::string ExtendedDateText(const std::string& stored);

}  // namespace vellutab::accessdb
