/*
 * Provides ASCII-only case handling and UTF-8 code-point counting over string views. Case
 * functions touch only the bytes 'A' to 'Z' and 'a' to 'z', so multibyte sequences pass through
 * unchanged. The counting and slicing functions all walk the text with CharLength, so they agree
 * on where each character starts and ends.
 */
#include "platform/text.h"

#include <algorithm>

namespace vellutab::text {
namespace {

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

// Length in bytes of the character starting at `s[pos]`; continuation bytes that do not follow a
// lead byte count as characters of their own.
std::size_t CharLength(std::string_view s, std::size_t pos) {
  // Example: "é" as C3 A9 has length 2. A lone C3 followed by 'a' has length 1, because counting
  // stops at the first byte that is not a continuation.
  const auto lead = static_cast<unsigned char>(s[pos]);
  std::size_t length = 1;
  // Any byte from 0xF0 up is treated as a 4-byte lead, and a stray continuation byte below 0xC0
  // counts as 1.
  if (lead >= 0xF0U) {
    length = 4;
  } else if (lead >= 0xE0U) {
    length = 3;
  } else if (lead >= 0xC0U) {
    length = 2;
  }
  std::size_t taken = 1;
  while (taken < length && pos + taken < s.size() && IsContinuation(s[pos + taken]))
    ++taken;
  return taken;
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), AsciiLower);
  return out;
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
  return out;
}

std::size_t FindText(std::string_view hay, std::string_view needle) {
  const auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
  // An empty needle matches at offset 0; a non-empty one that is not found gives npos.
  return it == hay.end() && !needle.empty() ? std::string_view::npos
                                            : static_cast<std::size_t>(it - hay.begin());
}

std::string_view Trim(std::string_view s) {
  // Every byte up to 0x20 counts as blank, so tabs, line breaks and other control characters are
  // trimmed too.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20U; };
  while (!s.empty() && blank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && blank(s.back()))
    s.remove_suffix(1);
  return s;
}

std::size_t CharCount(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < s.size(); pos += CharLength(s, pos))
    ++count;
  return count;
}

std::string_view LeftChars(std::string_view s, std::size_t count) {
  std::size_t pos = 0;
  // The returned prefix always ends on a character boundary, because it advances one whole
  // character at a time.
  for (; count > 0 && pos < s.size(); --count)
    pos += CharLength(s, pos);
  return s.substr(0, pos);
}

std::string_view RightChars(std::string_view s, std::size_t count) {
  const std::size_t total = CharCount(s);
  if (count >= total) return s;
  // Example: "aéb" has 3 characters; for count 2, LeftChars(1) is one byte long, leaving "éb".
  return s.substr(LeftChars(s, total - count).size());
}

}  // namespace vellutab::text
