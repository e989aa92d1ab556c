#include "accessdb/storage/text_codec.h"

#include <vector>

#include "platform/unicode.h"

namespace vellutab::accessdb {

namespace {

std::string UnitsToUtf8(const std::vector<std::uint16_t>& units) {
  std::string out;
  out.reserve(units.size());
  unicode::Utf16Decoder decoder;
  for (const std::uint16_t unit : units)
    decoder.Append(out, unit);
  decoder.Finish(out);
  return out;
}

}  // namespace

std::string DecodeStoredText(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE)
    return unicode::Utf16LeToUtf8(bytes);
  std::vector<std::uint16_t> units;
  units.reserve(bytes.size());
  bool one_byte = true;
  std::size_t i = 2;
  while (i < bytes.size()) {
    if (bytes[i] == 0x00) {
      one_byte = !one_byte;
      ++i;
    } else if (one_byte) {
      units.push_back(bytes[i]);
      ++i;
    } else if (i + 1 < bytes.size()) {
      units.push_back(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
      i += 2;
    } else {
      break;  // a dangling half unit carries no character
    }
  }
  return UnitsToUtf8(units);
}

}  // namespace vellutab::accessdb
