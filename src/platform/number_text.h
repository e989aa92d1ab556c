#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/locale_settings.h"

namespace vellutab {

// A decimal written as `digits` with the point `decimals` places from the right (1234 and 2 for
// "12.34"), rounded once as from_chars rounds it; exact only up to kExactDecimalDigits digits and
// kMostExactDecimals places, where both the digits and the power of ten are exact doubles.
inline constexpr std::size_t kExactDecimalDigits = 15;
inline constexpr std::size_t kMostExactDecimals = 22;
double ExactDecimal(std::uint64_t digits, std::size_t decimals);

// Text to number the way the regional settings read it: blanks around the text allowed, an
// optional sign, digits with at most one decimal separator, an optional exponent ("E" or "e",
// optional sign, digits). Thousands separators and anything else make it fail.
std::optional<double> StrToFloat(std::string_view text, const LocaleSettings& locale);

// Number to text in general form: the shortest text that gives the value back at 15 significant
// digits, with the locale decimal separator; exponent form ("1E20", "1.5E-7") below 0.00001 or with
// more than 15 integer digits; "0" for zero.
std::string FloatToStr(double value, const LocaleSettings& locale);

}  // namespace vellutab
