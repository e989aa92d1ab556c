#pragma once

// Dates as the SQL layer carries them: OLE automation dates (days since 1899-12-30, the time of
// day as the fraction), the number Date/Time columns hold, and the texts it reads them from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/locale_settings.h"

namespace vellutab::accessdb::sql {

// Which number comes first in a numeric date such as 03/04/2020.
enum class DateOrder : std::uint8_t { kMonthDayYear, kDayMonthYear, kYearMonthDay };

// The order of the locale's short date picture ("M/d/yyyy" month first, "dd.MM.yyyy" day first).
DateOrder ShortDateOrder(const LocaleSettings& locale);

// The OLE date of a calendar date and time of day; nothing when a part is out of range (years
// 100 to 9999, as Access allows).
std::optional<double> CalendarToOleDate(int year, int month, int day, int hour = 0, int minute = 0,
                                        double second = 0);

// Reads a date, a time or both. Understood: year-first dates ("2020-03-04", "2020/03/04",
// "20-03-04"), numeric dates in `order` with the other order tried when that one gives no valid
// date ("03/04/2020"), dates with an English or locale month name ("4 Mar 2020", "20 Mar 04",
// "Mar 4, 2020", "Mar 4 2020 10:30AM"), each optionally followed by a time "hh:nn[:ss[.ff]]"
// with "AM"/"PM" ("T" may join date and time), and a time alone (on 1899-12-30). The time
// separator may also be the locale's. Two-digit years fall in 1930..2029. Nothing when the text
// is none of these.
std::optional<double> ParseDateText(std::string_view text, DateOrder order,
                                    const LocaleSettings& locale);

// ParseDateText without its shortcuts for the commonest shapes, which must agree with it.
std::optional<double> ParseDateTextInPieces(std::string_view text, DateOrder order,
                                            const LocaleSettings& locale);

// The text of a #...# literal: month first, as Access reads it whatever the regional settings.
std::optional<double> ParseDateLiteral(std::string_view text);

// "yyyy-mm-dd hh:nn:ss", without the time when it is midnight; empty when out of range.
std::string OleDateToIsoText(double ole_date);

}  // namespace vellutab::accessdb::sql
