#include "excel/native/date_serial.h"

#include <cmath>
#include <cstdint>

#include "excel/native/round_half_away.h"

namespace vellutab {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kDaysFrom1899To1970 = 25'569;  // 1899-12-30 .. 1970-01-01
constexpr double kDaysFrom1899To1904 = 1'462;         // 1899-12-30 .. 1904-01-01
constexpr double kFirstSerial = -693'593;             // 0001-01-01
constexpr double kLastSerial = 2'958'466;             // 10000-01-01

// Civil date of a day count from 1970-01-01 (proleptic Gregorian), the well-known era algorithm.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719'468;
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const auto doe = static_cast<unsigned>(z - era * 146'097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
}

}  // namespace

std::optional<TDateTimeParts> DecodeDaySerial(double serial, bool date1904, bool whole_seconds) {
  if (!std::isfinite(serial)) return std::nullopt;
  if (date1904) serial += kDaysFrom1899To1904;
  if (serial < kFirstSerial || serial >= kLastSerial) return std::nullopt;
  // The range check keeps every product below 2^52, where the rounding below is exact.
  std::int64_t total_ms = 0;
  const auto whole_days = static_cast<std::int64_t>(serial);
  if (static_cast<double>(whole_days) == serial) {
    // A whole day number, what date cells mostly hold: its milliseconds are exact.
    total_ms = whole_days * kMsPerDay;
  } else {
    total_ms = RoundHalfAway(serial * static_cast<double>(kMsPerDay));
    if (whole_seconds) total_ms = RoundHalfAway(static_cast<double>(total_ms) / 1000.0) * 1000;
  }
  std::int64_t days = total_ms / kMsPerDay;
  std::int64_t ms_of_day = total_ms % kMsPerDay;
  if (ms_of_day < 0) {
    ms_of_day += kMsPerDay;
    --days;
  }
  TDateTimeParts out;
  const std::int64_t unix_days = days - kDaysFrom1899To1970;
  CivilFromDays(unix_days, out.Year, out.Month, out.Day);
  out.DayOfWeek = static_cast<int>(((unix_days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out.Hour = static_cast<int>(ms_of_day / 3'600'000);
  out.Minute = static_cast<int>(ms_of_day / 60'000 % 60);
  out.Second = static_cast<int>(ms_of_day / 1000 % 60);
  out.Millisecond = static_cast<int>(ms_of_day % 1000);
  out.WholeDays = static_cast<double>(days) - (date1904 ? kDaysFrom1899To1904 : 0);
  out.DayFraction = static_cast<double>(ms_of_day) / static_cast<double>(kMsPerDay);
  return out;
}

}  // namespace vellutab
