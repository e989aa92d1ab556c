#pragma once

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

// True when the pattern of row `index` may match `subject`: a cheap test on its length and first
// byte that spares most calls into the regular expression library.
bool DateFormatMayMatch(std::size_t index, std::string_view subject);

}  // namespace vellutab
