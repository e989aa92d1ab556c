#pragma once

#include <string>
#include <string_view>

#include "excel/native/date_serial.h"
#include "platform/locale_settings.h"

namespace vellutab {

// Renders a date/time through a regional-settings picture such as "M/d/yyyy" or "h:mm:ss tt":
// d dd ddd dddd, M MM MMM MMMM, y yy yyyy, h hh (12-hour), H HH (24-hour), m mm, s ss, t tt (the
// locale's AM/PM word, first letter for t); "/" gives the date separator and ":" the time
// separator; text in single or double quotes is copied. Everything else is copied as it is.
std::string RenderDatePicture(std::string_view picture, const TDateTimeParts& parts,
                              const LocaleSettings& locale);

}  // namespace vellutab
