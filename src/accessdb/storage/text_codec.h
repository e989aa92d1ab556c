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

// A stored text value (compressed or plain UTF-16LE) as UTF-8.
std::string DecodeStoredText(std::span<const std::uint8_t> bytes);

}  // namespace vellutab::accessdb
