#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vellutab {

// What a capture group of a date pattern holds, told by the group's pattern text.
enum class PieceKind : std::uint8_t {
  kYear4,
  kYear2,
  kMonthDigits,
  kMonthWord,
  kDay,
  kHour,
  kMinute,
  kSecond,
  kFraction,    // three or more fraction digits, of which the first three are milliseconds
  kHundredths,  // two fraction digits
  kOther,       // single fraction digit, GMT, UTC, AM/PM words, Excel groups: not read
};

// One capture group of a date pattern: where its text stands in the pattern and what it holds.
struct PatternPiece {
  std::size_t offset = 0;
  std::size_t length = 0;
  PieceKind kind = PieceKind::kOther;
  bool fixed_width = false;  // day or month of exactly two digits ("0[0-9]" rather than "0?[0-9]")
};

// The groups of `pattern` in group order. Every "(" of the date patterns opens a capture group
// without nesting, so the k-th parenthesised part is group k.
std::vector<PatternPiece> PatternPieces(std::string_view pattern);

// The kinds of the groups of table row `row`, in group order.
const std::vector<PieceKind>& RowPieces(std::size_t row);

}  // namespace vellutab
