#pragma once

// Text as Jet 4 / ACE store it: UTF-16LE, or "compressed" Unicode (mdbtools HACKING "Text Data
// Type"; Jackcess ColumnImpl.decodeTextValue):
//
//   offset  size  meaning
//   0       2     FF FE marks a compressed value
//   2       n     bytes; starts in one-byte mode (each byte is a code point U+0001..U+00FF),
//                 a 0x00 byte toggles between one-byte mode and two-byte (UTF-16LE) mode

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vellutab::accessdb {

// A stored text value (compressed or plain UTF-16LE) as UTF-8.
std::string DecodeStoredText(std::span<const std::uint8_t> bytes);

// The shortest compressed form of the UTF-16LE text `plain`, when it is shorter than `plain`
// (so never for fewer than 3 characters), or when `plain` starts with U+FEFF, whose plain bytes
// FF FE would read as the compressed mark. Nothing when a unit cannot be written compressed: NUL,
// and units with a zero low byte above U+00FF (U+0100, U+4E00, ...), look like the mode toggle.
std::optional<std::vector<std::uint8_t>> CompressText(std::span<const std::uint8_t> plain);

}  // namespace vellutab::accessdb
