#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace vellutab {

// A cell value as the workbook holds it: integer 0 for an absent or blank cell, a boolean, a
// number, or a text (string cells and error texts such as "#N/A").
using TCellVariant = std::variant<std::int32_t, bool, double, std::string>;

}  // namespace vellutab
