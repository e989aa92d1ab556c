#pragma once

// Access's LIKE: "*" any run of characters, "?" one character, "#" one digit, "[abc]" one of the
// listed characters, "[a-z]" a range, "[!...]" none of them; "[*]" matches a literal "*". Letter
// case is ignored for ASCII and Latin-1 letters.

#include <optional>
#include <string_view>

namespace vellutab::accessdb::sql {

// Whether `value` matches `pattern`; nothing when the pattern is malformed (an unclosed "[").
std::optional<bool> AccessLike(std::string_view pattern, std::string_view value);

}  // namespace vellutab::accessdb::sql
