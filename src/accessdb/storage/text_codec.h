#pragma once

// Text as Jet 4 / ACE store it: UTF-16LE, or "compressed" Unicode (mdbtools HACKING "Text Data
// Type"; Jackcess ColumnImpl.decodeTextValue):
//
//   offset  size  meaning
//   0       2     FF FE marks a compressed value
//   2       n     bytes; starts in one-byte mode (each byte is a code point U+0001..U+00FF),
//                 a 0x00 byte toggles between one-byte mode and two-byte (UTF-16LE) mode

#include <cstdint>
#include <span>
#include <string>

namespace vellutab::accessdb {

// UTF-16LE bytes as UTF-8; unpaired surrogates become U+FFFD, an odd last byte is dropped.
std::string Utf16ToUtf8(std::span<const std::uint8_t> bytes);

// A stored text value (compressed or plain UTF-16LE) as UTF-8.
std::string DecodeStoredText(std::span<const std::uint8_t> bytes);

// Appends the UTF-8 encoding of `code_point`.
void AppendUtf8(std::string& out, std::uint32_t code_point);

}  // namespace vellutab::accessdb
