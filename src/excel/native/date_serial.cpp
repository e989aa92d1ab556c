#include "excel/native/date_serial.h"

#include "excel/native/round_half_away.h"

namespace vellutab {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kDaysFrom1899To1904 = 1'462;  // 1899-12-30 .. 1904-01-01
constexpr std::int64_t kFirstDay = -693'593;         // 0001-01-01
constexpr double kFirstSerial = kFirstDay;
constexpr double kLastSerial = 2'958'466;  // 10000-01-01
// 0001-01-01 counted from 0000-03-01, where the years of the calendar arithmetic begin: leap
// days then fall at the end of a year.
constexpr std::uint32_t kMarchDaysBeforeYearOne = 306;
constexpr std::uint32_t kDaysPer400Years = 146'097;

}  // namespace

bool DecodeDaySerial(double serial, bool date1904, bool whole_seconds, TDateTimeParts& parts) {
  if (date1904) serial += static_cast<double>(kDaysFrom1899To1904);
  if (!(serial >= kFirstSerial && serial < kLastSerial)) return false;  // NaN and infinities too
  // The range check keeps every product below 2^52, where the rounding below is exact.
  std::int64_t total_ms = 0;
  const auto whole_days = static_cast<std::int64_t>(serial);
  if (static_cast<double>(whole_days) == serial) {
    // A whole day number, what date cells mostly hold: its milliseconds are exact.
    total_ms = whole_days * kMsPerDay;
  } else {
    total_ms = RoundHalfAway(serial * static_cast<double>(kMsPerDay));
    if (whole_seconds) {
      // Halves away from zero, in integers: the same as rounding total_ms / 1000.0, whose
      // quotient is exact at the halves and too far from them elsewhere to round across.
      const std::int64_t seconds =
          total_ms >= 0 ? (total_ms + 500) / 1000 : -((500 - total_ms) / 1000);
      total_ms = seconds * 1000;
    }
  }
  // Rounding never goes below a whole day number, so the count from 0001-01-01 is not negative:
  // from here on the arithmetic is unsigned and, after the day split, 32 bits wide.
  const auto since_first = static_cast<std::uint64_t>(total_ms - kFirstDay * kMsPerDay);
  const auto day_index = static_cast<std::uint32_t>(since_first / kMsPerDay);
  const auto ms_of_day =
      static_cast<std::uint32_t>(since_first - static_cast<std::uint64_t>(day_index) * kMsPerDay);

  // Civil date by Euclidean affine functions (Neri and Schneider, 2022), years counted from
  // March: centuries, then years of the century by one 64-bit product whose low half gives the
  // day of the year, then month and day from one more product. Multiplications and shifts only.
  const std::uint32_t z = day_index + kMarchDaysBeforeYearOne;
  const std::uint32_t century_quarters = 4 * z + 3;
  const std::uint32_t century = century_quarters / kDaysPer400Years;
  const std::uint32_t day_of_century = century_quarters % kDaysPer400Years / 4;
  const std::uint64_t year_product = std::uint64_t{2'939'745} * (4 * day_of_century + 3);
  const auto year_of_century = static_cast<std::uint32_t>(year_product >> 32);
  const std::uint32_t day_of_year = static_cast<std::uint32_t>(year_product) / 2'939'745 / 4;
  const std::uint32_t month_product = 2141 * day_of_year + 197'913;
  const bool next_year = day_of_year >= 306;  // January and February
  const std::uint32_t month = (month_product >> 16) - (next_year ? 12 : 0);
  parts.Day = static_cast<int>((month_product & 0xFFFF) / 2141 + 1);
  parts.Month = static_cast<int>(month);
  parts.Year = static_cast<int>(100 * century + year_of_century + (next_year ? 1 : 0));
  parts.DayOfWeek = static_cast<int>((day_index + 1) % 7);  // 0001-01-01 was a Monday

  if (ms_of_day == 0) {
    // Midnight, the time of every plain date.
    parts.Hour = parts.Minute = parts.Second = parts.Millisecond = 0;
  } else {
    const std::uint32_t seconds = ms_of_day / 1000;
    const std::uint32_t minutes = seconds / 60;
    const std::uint32_t hours = minutes / 60;
    parts.Hour = static_cast<int>(hours);
    parts.Minute = static_cast<int>(minutes - hours * 60);
    parts.Second = static_cast<int>(seconds - minutes * 60);
    parts.Millisecond = static_cast<int>(ms_of_day - seconds * 1000);
  }
  parts.WholeDays =
      static_cast<std::int64_t>(day_index) + kFirstDay - (date1904 ? kDaysFrom1899To1904 : 0);
  return true;
}

}  // namespace vellutab
