#pragma once

#include <cstdint>

namespace vellutab {

// Storage codes of a stored cell: the kind and, for numbers, the compact form of the value.
namespace cellcode {
inline constexpr std::uint8_t kBlank = 1;
inline constexpr std::uint8_t kInt8 = 2;
inline constexpr std::uint8_t kInt16 = 3;
inline constexpr std::uint8_t kInt32 = 4;
inline constexpr std::uint8_t kHundredths = 5;
inline constexpr std::uint8_t kTenThousandths = 6;
inline constexpr std::uint8_t kFloat32 = 7;
inline constexpr std::uint8_t kFloat64 = 8;
inline constexpr std::uint8_t kString16 = 9;
inline constexpr std::uint8_t kString32 = 10;
inline constexpr std::uint8_t kBoolean = 11;
inline constexpr std::uint8_t kError = 12;
inline constexpr std::uint8_t kFormulaNumber = 20;
inline constexpr std::uint8_t kFormulaString = 21;
inline constexpr std::uint8_t kFormulaBoolean = 22;
inline constexpr std::uint8_t kFormulaError = 23;
}  // namespace cellcode

}  // namespace vellutab
