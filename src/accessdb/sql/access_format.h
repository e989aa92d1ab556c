#pragma once

// Access's Format for numbers and dates.
//   named date formats:   General Date, Long Date, Medium Date, Short Date, Long Time,
//                         Medium Time, Short Time
//   named number formats: General Number, Currency, Fixed, Standard, Percent, Scientific,
//                         Yes/No, True/False, On/Off
//   date pictures:        yyyy yy q mmmm mmm mm m dddd ddd dd d hh h nn n ss s, AM/PM am/pm A/P
//                         AMPM; "m"/"mm" right after an hour or before seconds are minutes;
//                         "/" and ":" become the locale's separators
//   number pictures:      0 # . , % E+ E-; up to four sections "positive;negative;zero;null"
// In both, "text" in double quotes and \x are shown as written.

#include <string>
#include <string_view>

#include "platform/locale_settings.h"

namespace vellutab::accessdb::sql {

// True when `format` formats dates (a named date format or a picture with date parts).
bool IsDateFormat(std::string_view format);

// `value` formatted; for a date format, `value` is an OLE date. An empty format gives the
// general text of the number.
std::string FormatValue(double value, std::string_view format, const LocaleSettings& locale);

// An OLE date as the locale's short date and long time ("General Date"): the date alone at
// midnight, the time alone on day 0.
std::string GeneralDateText(double ole_date, const LocaleSettings& locale);

}  // namespace vellutab::accessdb::sql
