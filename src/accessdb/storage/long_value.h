#pragma once

// Long values (Memo, OLE Object). The row holds a 12-byte descriptor (mdbtools HACKING "Memo
// Fields"/"OLE Fields"; Jackcess LongValueColumnImpl):
//
//   offset  size  meaning
//   0       4     low 30 bits: total length; byte 3: 0x80 inline, 0x40 one LVAL row, 0x00 chain
//   4       4     row pointer to the first LVAL row (single row and chain)
//   8       4     zero, or a chain stamp on ACE multi-page values
//   12      n     inline payload
//
// Chained LVAL rows start with a 4-byte row pointer to the next chunk (0 on the last), followed
// by up to 4072 payload bytes.

#include <cstdint>
#include <span>
#include <string>

#include "accessdb/storage/page_cache.h"

namespace vellutab::accessdb {

inline constexpr std::size_t kLongValueDescriptorSize = 12;
inline constexpr std::uint32_t kLongValueLengthMask = 0x3FFFFFFF;
inline constexpr std::uint8_t kLongValueInline = 0x80;
inline constexpr std::uint8_t kLongValueSingle = 0x40;
inline constexpr std::uint8_t kLongValueChain = 0x00;

// The payload of the long value whose descriptor is `descriptor`. Raises the damaged-file error
// when the descriptor, the pointers or the chain are inconsistent; a value can never be longer
// than its declared length.
std::string ReadLongValue(PageCache& cache, std::span<const std::uint8_t> descriptor,
                          PageNumber row_page);

}  // namespace vellutab::accessdb
