#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

// The value of a command-line argument given as "name=value": the name is the text before the
// first "=" and matches without regard to case; the first such argument counts; the value is
// trimmed. Empty when no argument has that name; arguments without "=" never match.
std::string CommandParamValue(const std::vector<std::string>& params, std::string_view name);

}  // namespace vellutab
