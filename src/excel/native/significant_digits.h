#pragma once

#include <cstddef>

namespace vellutab {

// The first 15 significant digits of a value from 1 up to 10^15, rounded half to even from its
// exact binary value: the digits (no sign, no point) and the place value 10^exponent of the
// first one. They are the digits a conversion to 15 significant digits in scientific form
// gives, found with integer arithmetic instead. False, leaving the outputs undefined, for
// magnitudes outside that range (and for values that round up to 10^15).
bool FifteenDigits(double value, char (&digits)[16], int& exponent);

}  // namespace vellutab
