#include "excel/native/xlsx_escapes.h"

#include <cstdint>
#include <cstring>

#include "platform/unicode.h"

namespace vellutab {
namespace {

constexpr std::size_t kEscapeSize = 7;  // "_x", four digits, "_"
constexpr std::uint32_t kReplacement = 0xFFFD;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the escape at `p` (an underscore), or -1 when none starts there.
long UnitAt(const char* p, const char* end) {
  if (end - p < static_cast<std::ptrdiff_t>(kEscapeSize) || p[1] != 'x' || p[6] != '_') return -1;
  long unit = 0;
  for (int i = 2; i < 6; ++i) {
    const int digit = HexDigit(p[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// Decodes [begin, end) in place and returns the new end. The output never overtakes the input:
// an escape of 7 bytes gives at most 3, a pair of 14 bytes gives 4.
char* DecodeInPlace(char* begin, char* end) {
  char* out = begin;
  const char* in = begin;
  for (;;) {
    const auto* underscore =
        static_cast<const char*>(std::memchr(in, '_', static_cast<std::size_t>(end - in)));
    const char* const stop = underscore == nullptr ? end : underscore;
    if (out != in) std::memmove(out, in, static_cast<std::size_t>(stop - in));
    out += stop - in;
    in = stop;
    if (underscore == nullptr) return out;
    const long unit = UnitAt(in, end);
    if (unit < 0) {
      *out++ = *in++;
      continue;
    }
    in += kEscapeSize;
    auto code = static_cast<std::uint32_t>(unit);
    if (code >= 0xD800 && code <= 0xDBFF) {
      // A high surrogate counts only with a low one escaped right after it.
      const long low = UnitAt(in, end);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
        in += kEscapeSize;
      } else {
        code = kReplacement;
      }
    } else if (code == 0 || (code >= 0xDC00 && code <= 0xDFFF)) {
      code = kReplacement;
    }
    out += unicode::PutCodePoint(out, code);
  }
}

}  // namespace

void DecodeExcelEscapes(std::string& text, std::size_t from) {
  if (from >= text.size() || text.find('_', from) == std::string::npos) return;
  char* const begin = text.data();
  text.resize(static_cast<std::size_t>(DecodeInPlace(begin + from, begin + text.size()) - begin));
}

std::string_view DecodeExcelEscapes(std::string_view text, std::string& buffer) {
  if (text.find('_') == std::string_view::npos) return text;
  buffer.assign(text);
  DecodeExcelEscapes(buffer);
  return buffer;
}

}  // namespace vellutab
