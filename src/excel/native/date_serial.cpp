#include "excel/native/date_serial.h"

#include <cmath>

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

// Reads exactly `count` digits at `at`; false when any is missing.
bool Digits(std::string_view text, std::size_t& at, std::size_t count, int& value) {
  if (text.size() - at < count) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  at += count;
  return true;
}

// Days from 1899-12-30 to a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = y / 400;  // years 1..9999 only: never negative
  const int year_of_era = y - era * 400;
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const std::int64_t since_epoch = std::int64_t{era} * kDaysPer400Years + day_of_era - 719'468;
  return since_epoch + 25'569;  // 1970-01-01 is day 25569
}

bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

std::optional<double> DaySerialFromIso(std::string_view text, bool date1904) {
  std::size_t at = 0;
  double days = 0;
  const bool has_date = text.size() >= 10 && text[4] == '-';
  if (has_date) {
    int year = 0, month = 0, day = 0;
    if (!Digits(text, at, 4, year) || text[at++] != '-' || !Digits(text, at, 2, month) ||
        text[at++] != '-' || !Digits(text, at, 2, day)) {
      return std::nullopt;
    }
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
    if (day > kMonthDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0)) return std::nullopt;
    days = static_cast<double>(DaysFromCivil(year, month, day));
    if (at == text.size()) return date1904 ? days - static_cast<double>(kDaysFrom1899To1904) : days;
    if (text[at++] != 'T') return std::nullopt;
  }
  int hour = 0, minute = 0, second = 0;
  if (!Digits(text, at, 2, hour) || at >= text.size() || text[at++] != ':' ||
      !Digits(text, at, 2, minute)) {
    return std::nullopt;
  }
  if (at < text.size() && text[at] == ':') {
    ++at;
    if (!Digits(text, at, 2, second)) return std::nullopt;
  }
  double fraction = 0;
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    double place = 0.1;
    const std::size_t start = ++at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, place /= 10)
      fraction += (text[at] - '0') * place;
    if (at == start) return std::nullopt;
  }
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int zone_hour = 0, zone_minute = 0;
    ++at;
    if (!Digits(text, at, 2, zone_hour)) return std::nullopt;
    if (at < text.size() && text[at] == ':') ++at;
    if (at < text.size() && !Digits(text, at, 2, zone_minute)) return std::nullopt;
  }
  if (at != text.size() || hour > 24 || minute > 59 || second > 59) return std::nullopt;
  // Milliseconds are counted whole so that a time written to the second reads back exactly.
  const double ms = (hour * 3600.0 + minute * 60.0 + second) * 1000.0 + std::round(fraction * 1000);
  days += ms / static_cast<double>(kMsPerDay);
  if (has_date && date1904) days -= static_cast<double>(kDaysFrom1899To1904);
  return days;
}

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
