#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/locale_settings.h"
#include "valueparse/pcre_pattern.h"

namespace vellutab {

// Numeric dates such as "03/04/2020", whose text alone does not tell the day from the month.

enum class DayMonthOrder : std::uint8_t { kUnknown, kDayFirst, kMonthFirst };

// A date-format row that writes the day and the month as separate numbers before the year.
struct DayMonthRow {
  DayMonthOrder order = DayMonthOrder::kUnknown;
  int twin = -1;  // the row with day and month swapped ("mm/dd/yyyy" for "dd/mm/yyyy"), -1: none
  std::size_t day_group = 0;
  std::size_t month_group = 0;
  // The row's pattern taking one or two digits for day and month (whatever their value) and two
  // or four for the year, so that a text of the same shape matches whichever order it was
  // written in; its groups are the row's groups.
  const TPcrePattern* loose = nullptr;
};

// The facts of table row `row` when it is such a row; nullptr otherwise.
const DayMonthRow* DayMonthRowOf(int row);

// The order the regional settings' short date writes day and month in; kUnknown when the year
// comes first or the format names neither.
DayMonthOrder LocaleDayMonthOrder(const LocaleSettings& locale);

// The order that `texts` of a column show under `row`: a number above 12 where the row puts the
// day, or where it puts the month. kUnknown when no text tells, or when texts tell both ways.
DayMonthOrder OrderShownBy(const DayMonthRow& row, const std::vector<std::string_view>& texts);

}  // namespace vellutab
