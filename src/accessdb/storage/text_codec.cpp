#include "accessdb/storage/text_codec.h"

#include <algorithm>
#include <array>
#include <cstdint>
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
  // Most compressed texts are one run of ASCII characters: their UTF-8 is their bytes.
  const std::span<const std::uint8_t> run = bytes.subspan(2);
  if (std::all_of(run.begin(), run.end(), [](std::uint8_t b) { return b != 0x00 && b < 0x80; })) {
    return std::string(run.begin(), run.end());
  }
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

std::optional<std::vector<std::uint8_t>> CompressText(std::span<const std::uint8_t> plain) {
  constexpr std::uint8_t kToggle = 0x00;
  constexpr std::size_t kMarkSize = 2;
  constexpr std::size_t kNone = SIZE_MAX / 2;
  const std::size_t n = plain.size() / 2;
  auto unit = [&](std::size_t i) {
    return static_cast<std::uint16_t>(plain[2 * i] | (plain[2 * i + 1] << 8));
  };
  // The common case: every unit fits one byte, so the whole text is one one-byte run, which is
  // what the search below would find too.
  bool one_byte = true;
  for (std::size_t i = 0; i < n && one_byte; ++i)
    one_byte = plain[2 * i + 1] == 0 && plain[2 * i] != 0;
  if (one_byte) {
    if (kMarkSize + n >= plain.size()) return std::nullopt;
    std::vector<std::uint8_t> out = {0xFF, 0xFE};
    out.reserve(kMarkSize + n);
    for (std::size_t i = 0; i < n; ++i)
      out.push_back(plain[2 * i]);
    return out;
  }
  // Cheapest size of the first i units ending in mode m (0 one-byte, 1 two-byte), each switch
  // costing a toggle byte; `came_from` remembers the mode before unit i for the way back. A
  // tie keeps the mode, so runs are not broken for nothing.
  std::vector<std::array<std::size_t, 2>> cost(n + 1, {kNone, kNone});
  std::vector<std::array<std::uint8_t, 2>> came_from(n + 1, {0, 0});
  cost[0] = {kMarkSize, kMarkSize + 1};  // the value starts in one-byte mode
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t u = unit(i);
    const bool fits[2] = {u >= 0x01 && u <= 0xFF, (u & 0xFF) != 0};
    for (std::uint8_t mode = 0; mode < 2; ++mode) {
      if (!fits[mode]) continue;
      for (std::uint8_t before : {mode, static_cast<std::uint8_t>(1 - mode)}) {
        if (cost[i][before] == kNone) continue;
        std::size_t total = cost[i][before] + (before != mode ? 1 : 0) + (mode == 0 ? 1 : 2);
        if (total < cost[i + 1][mode]) {
          cost[i + 1][mode] = total;
          came_from[i + 1][mode] = before;
        }
      }
    }
  }
  std::uint8_t mode = cost[n][0] <= cost[n][1] ? 0 : 1;
  const std::size_t size = cost[n][mode];
  const bool marked = n > 0 && unit(0) == 0xFEFF;
  if (size >= kNone || (size >= plain.size() && !marked)) return std::nullopt;

  std::vector<std::uint8_t> modes(n);
  for (std::size_t i = n; i > 0; --i) {
    modes[i - 1] = mode;
    mode = came_from[i][mode];
  }
  std::vector<std::uint8_t> out = {0xFF, 0xFE};
  out.reserve(size);
  std::uint8_t current = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (modes[i] != current) {
      out.push_back(kToggle);
      current = modes[i];
    }
    out.push_back(plain[2 * i]);
    if (current == 1) out.push_back(plain[2 * i + 1]);
  }
  return out;
}

}  // namespace vellutab::accessdb
