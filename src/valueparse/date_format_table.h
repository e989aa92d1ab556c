#pragma once

#include <bitset>
#include <span>
#include <string_view>

#include "valueparse/pcre_pattern.h"

namespace vellutab {

// One row of the date-format table: the format's name and the pattern that recognises it.
struct DateFormatRow {
  std::string_view name;
  std::string_view pattern;
};

// The rows in detection order: the first row whose pattern matches names a value's format.
std::span<const DateFormatRow> DateFormatRows();

// The patterns of DateFormatRows, compiled on first use and kept for the life of the process;
// index i belongs to row i.
const TPcrePattern& DateFormatPattern(std::size_t index);

// The bytes that occur in `subject`.
std::bitset<256> BytesOf(std::string_view subject);

// True when the pattern of row `index` may match `subject`, whose bytes are `present`: a cheap
// test on its length, its first byte and the literal characters the pattern needs, which spares
// most calls into the regular expression library.
bool DateFormatMayMatch(std::size_t index, std::string_view subject,
                        const std::bitset<256>& present);

}  // namespace vellutab
