/*
 * Checks calendar dates and times and converts them to and from day numbers counted from
 * 1899-12-30, with the time of day as the fraction. Both directions go through days since
 * 1970-01-01. DateTimeToSerial builds that count from year, month and day and adds the offset.
 * SerialToDateTime removes the offset, splits the count back into a date and rounds the fraction
 * to the millisecond.
 */
#include "valueparse/date_time_parts.h"

#include <cmath>
#include <cstdint>

#include "platform/error.h"

namespace vellutab {

namespace {

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Needs a month of 1-12, which IsValidDateTime tests before it calls this.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil calendar algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as months of the previous year, so the leap day falls at the end of
  // the counted year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

constexpr std::int64_t kEpochOffset = 25569;  // days from 1899-12-30 to 1970-01-01
constexpr std::int64_t kMsPerDay = 86400000;

}  // namespace

bool IsValidDateTime(const DateTimeParts& p) {
  if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12) return false;
  if (p.day < 1 || p.day > DaysInMonth(p.year, p.month)) return false;
  return p.hour >= 0 && p.hour < 24 && p.minute >= 0 && p.minute < 60 && p.second >= 0 &&
         p.second < 60 && p.millisecond >= 0 && p.millisecond < 1000;
}

DateTimeParts EncodeDateTime(const DateTimeParts& parts) {
  // Nothing is converted here: valid parts come back as they are, and invalid ones stop the caller
  // with the error.
  if (!IsValidDateTime(parts)) throw Error("Invalid argument to date encode");
  return parts;
}

double DateTimeToSerial(const DateTimeParts& p) {
  const std::int64_t days =
      DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) +
      kEpochOffset;
  // The time is the milliseconds since midnight over the milliseconds of a day. 12:00 gives
  // 43200000 / 86400000 = 0.5, so 1970-01-01 12:00 gives 25569.5.
  const double time =
      static_cast<double>(((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond) /
      static_cast<double>(kMsPerDay);
  // Before day 0 the whole part counts backwards but the time still counts forwards.
  return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

std::optional<DateTimeParts> SerialToDateTime(double serial) {
  // 0001-01-01 and the last millisecond of 9999-12-31.
  if (!std::isfinite(serial) || serial <= -693594.0 || serial >= 2958466.0) return std::nullopt;
  const double whole = std::trunc(serial);
  auto days = static_cast<std::int64_t>(whole);
  auto ms = static_cast<std::int64_t>(std::llround(std::fabs(serial - whole) * kMsPerDay));
  // Rounding may reach a full day. 0.9999999999 gives 86400000 ms, which becomes 00:00:00.000 of
  // day 1, 1899-12-31.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += serial >= 0 ? 1 : -1;
  }
  DateTimeParts p;
  CivilFromDays(days - kEpochOffset, p.year, p.month, p.day);
  if (p.year < 1 || p.year > 9999) return std::nullopt;
  // Splits the milliseconds since midnight: 45296789 gives 12:34:56.789.
  p.millisecond = static_cast<int>(ms % 1000);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.hour = static_cast<int>(ms / 3600000);
  return p;
}

}  // namespace vellutab
