#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Conversions between UTF-8 (the program's text) and UTF-16 (file formats).
namespace vellutab::unicode {

// Writes the UTF-8 form of a code point (up to U+10FFFF) at `out`, which has room for 4 bytes;
// returns the bytes written.
std::size_t PutCodePoint(char* out, std::uint32_t code_point);

// Appends the UTF-8 form of a code point.
void AppendCodePoint(std::string& out, std::uint32_t code_point);

// Turns UTF-16 code units, given one at a time, into UTF-8: surrogate pairs are joined and an
// unpaired surrogate becomes U+FFFD.
class Utf16Decoder {
 public:
  void Append(std::string& out, std::uint16_t unit);
  // Flushes a high surrogate still waiting for its partner.
  void Finish(std::string& out);

 private:
  std::uint16_t pending_high_ = 0;
};

// UTF-16LE bytes as UTF-8; an odd last byte is dropped.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes);

// UTF-8 text as UTF-16 bytes in the given byte order; invalid UTF-8 bytes become U+FFFD.
std::string Utf8ToUtf16(std::string_view utf8, bool big_endian);

}  // namespace vellutab::unicode
