#pragma once

// Excel's escapes in the texts of XML workbooks: a UTF-16 code unit that XML cannot carry (a
// carriage return, other control characters) is written `_xHHHH_`, four hex digits of either
// case, and an underscore that would start such a sequence is itself written `_x005F_`. They
// appear in shared strings (each run), inline strings, cached formula texts and sheet names.

#include <cstddef>
#include <string>
#include <string_view>

namespace vellutab {

// Decodes the escapes of `text` from byte `from` on, in place. Two escapes that form a
// surrogate pair become one character; an escape naming a lone surrogate or U+0000 becomes
// U+FFFD, so the text stays valid UTF-8. Anything that merely looks like an escape (three or
// five digits, no closing underscore, a capital X) is left as written.
void DecodeExcelEscapes(std::string& text, std::size_t from = 0);

// The decoded form of `text`: `text` itself when it holds no escape, else a view of `buffer`
// holding the decoded copy.
std::string_view DecodeExcelEscapes(std::string_view text, std::string& buffer);

}  // namespace vellutab
