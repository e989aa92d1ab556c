#pragma once

// How the cell store packs one cell, shared by the store and its inline lookups.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "excel/native/cell_codes.h"

namespace vellutab::celllayout {

// Packed cell: one tag byte, then the column (2 bytes) unless the cell is the one right of the
// cell before it in the row (the first cell of a row counts as right of column -1), then the cell
// format (none, 1 or 2 bytes), then the payload. The tag holds the storage code in its low five
// bits, the format's width in the next two and whether the column is written in the top bit.
// Most rows are runs of adjacent cells with no or small formats, so most cells carry one byte
// besides their value.
inline constexpr std::uint16_t kNoFormat = 0xFFFF;
inline constexpr std::uint8_t kCodeBits = 0x1F;
inline constexpr int kFormatWidthShift = 5;
inline constexpr std::uint8_t kColumnWritten = 0x80;
constexpr std::uint8_t Code(std::uint8_t tag) {
  return tag & kCodeBits;
}
constexpr std::size_t FormatWidth(std::uint8_t tag) {
  return (tag >> kFormatWidthShift) & 3U;
}
constexpr std::size_t HeaderSize(std::uint8_t tag) {
  return 1 + ((tag & kColumnWritten) != 0 ? 2 : 0) + FormatWidth(tag);
}
// Whole size of a stored cell by its tag; kSizeOther for a formula text (its size is stored) and
// for codes that do not exist.
inline constexpr std::uint8_t kSizeOther = 0;
constexpr std::array<std::uint8_t, 32> MakePayloadSizes() {
  std::array<std::uint8_t, 32> sizes{};
  using namespace cellcode;
  sizes[kBlank] = 0;
  for (const std::uint8_t code : {kInt8, kBoolean, kError, kFormulaBoolean, kFormulaError})
    sizes[code] = 1;
  for (const std::uint8_t code : {kInt16, kString16})
    sizes[code] = 2;
  for (const std::uint8_t code : {kInt32, kHundredths, kTenThousandths, kFloat32, kString32})
    sizes[code] = 4;
  for (const std::uint8_t code : {kFloat64, kFormulaNumber})
    sizes[code] = 8;
  return sizes;
}
constexpr std::array<std::uint8_t, 256> MakeCellSizes() {
  constexpr std::array<std::uint8_t, 32> kPayload = MakePayloadSizes();
  std::array<std::uint8_t, 256> sizes{};
  for (std::size_t tag = 0; tag < sizes.size(); ++tag) {
    const auto t = static_cast<std::uint8_t>(tag);
    const bool known = Code(t) == cellcode::kBlank || kPayload[Code(t)] != 0;
    if (known && FormatWidth(t) != 3)
      sizes[tag] = static_cast<std::uint8_t>(HeaderSize(t) + kPayload[Code(t)]);
  }
  return sizes;
}
inline constexpr std::array<std::uint8_t, 256> kCellSizes = MakeCellSizes();

template <typename T>
T Load(const std::uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// The column of a stored cell that follows a cell of column `previous` (-1 at the row's start):
// the one right of it unless the tag says the column is written out.
inline std::uint32_t ColumnOf(const std::uint8_t* cell, std::int32_t previous) {
  if ((cell[0] & kColumnWritten) == 0) return static_cast<std::uint32_t>(previous + 1);
  return Load<std::uint16_t>(cell + 1);
}

}  // namespace vellutab::celllayout
