#pragma once

#include <cstdint>

namespace vellutab {

// std::llround (halves away from zero) for |x| below 2^52, inline instead of a library call: in
// that range the difference to the value cut toward zero is exact.
inline std::int64_t RoundHalfAway(double x) {
  const auto whole = static_cast<std::int64_t>(x);
  const double rest = x - static_cast<double>(whole);
  return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

}  // namespace vellutab
