#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/locale_settings.h"

namespace vellutab {

// Text to number the way the regional settings read it: blanks around the text allowed, an
// optional sign, digits with at most one decimal separator, an optional exponent ("E" or "e",
// optional sign, digits). Thousands separators and anything else make it fail.
std::optional<double> StrToFloat(std::string_view text, const LocaleSettings& locale);

// Number to text in general form: the shortest text that gives the value back at 15 significant
// digits, with the locale decimal separator; exponent form ("1E20", "1.5E-7") below 0.00001 or with
// more than 15 integer digits; "0" for zero.
std::string FloatToStr(double value, const LocaleSettings& locale);

}  // namespace vellutab
