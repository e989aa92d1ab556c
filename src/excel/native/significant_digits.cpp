#include "excel/native/significant_digits.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "excel/native/text_sink.h"

namespace vellutab {
namespace {

__extension__ typedef unsigned __int128 TWide;

// 10^0 .. 10^15, exact both as doubles and as integers.
constexpr std::uint64_t kPowers[] = {1,
                                     10,
                                     100,
                                     1'000,
                                     10'000,
                                     100'000,
                                     1'000'000,
                                     10'000'000,
                                     100'000'000,
                                     1'000'000'000,
                                     10'000'000'000,
                                     100'000'000'000,
                                     1'000'000'000'000,
                                     10'000'000'000'000,
                                     100'000'000'000'000,
                                     1'000'000'000'000'000};

// The same powers as doubles, so the search below converts nothing.
constexpr double kDoublePowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

bool FifteenDigits(double value, char (&digits)[16], int& exponent) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1 && magnitude < 1e15)) return false;  // NaN included
  // The value is mantissa / 2^shift exactly, the mantissa the 53-bit integer of a normal double
  // with its hidden bit; from 1 to 10^15 the shift lies between 3 and 52.
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const int shift = 1075 - static_cast<int>(bits >> 52);
  int e = 0;
  while (e < 14 && kDoublePowers[e + 1] <= magnitude)
    ++e;
  // value * 10^(14 - e) lies in [10^14, 10^15): its integer part and the exact remainder.
  const TWide scaled = static_cast<TWide>(mantissa) * kPowers[14 - e];
  auto quotient = static_cast<std::uint64_t>(scaled >> shift);
  const TWide remainder = scaled & ((static_cast<TWide>(1) << shift) - 1);
  const TWide half = static_cast<TWide>(1) << (shift - 1);
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
  if (quotient == kPowers[15]) return false;
  // Seven digits and eight, each half in 32-bit arithmetic.
  PutDigits<7>(digits, static_cast<std::uint32_t>(quotient / 100'000'000));
  PutDigits<8>(digits + 7, static_cast<std::uint32_t>(quotient % 100'000'000));
  digits[15] = '\0';
  exponent = e;
  return true;
}

}  // namespace vellutab
