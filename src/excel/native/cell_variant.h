#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace vellutab {

// A date-time value: days since 1899-12-30 with the time of day as the fraction, whatever date
// system the workbook uses.
struct TCellDateTime {
  double Days = 0;
  bool operator==(const TCellDateTime&) const = default;
};

// An error cell's text ("#N/A", "#DIV/0!" ...), kept apart from string cells.
struct TCellErrorValue {
  std::string Text;
  bool operator==(const TCellErrorValue&) const = default;
};

// A cell value. The display-text reader gives integer 0 for an absent or blank cell, a boolean,
// a number or a text (string cells and error texts). The values reader types every cell: empty
// (monostate), text, number, date-time, boolean or error.
using TCellVariant = std::variant<std::monostate, std::int32_t, bool, double, std::string,
                                  TCellDateTime, TCellErrorValue>;

}  // namespace vellutab
