/*
 * Text and calendar conversions for decoded values: a Decimal to plain digits, 16 stored GUID
 * bytes to registry text, and an OLE automation date to calendar fields, each as a free function
 * with no shared state.
 */
#include "accessdb/storage/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vellutab::accessdb {

std::string DecimalToText(const DecimalValue& value) {
  __extension__ using Uint128 = unsigned __int128;
  Uint128 magnitude = (static_cast<Uint128>(value.high) << 64) | value.low;
  std::string digits;
  // Digits come out least significant first and are reversed below. A zero magnitude produces no
  // digits here, and the padding supplies them.
  while (magnitude != 0) {
    digits += static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  }
  // Padding to scale + 1 digits ensures a digit before the point. A magnitude of 5 with scale 2
  // becomes "500", which reverses to "005" and then reads "0.05".
  while (digits.size() <= value.scale)
    digits += '0';
  std::reverse(digits.begin(), digits.end());
  if (value.scale > 0) digits.insert(digits.size() - value.scale, ".");
  // The sign is added only when a nonzero digit exists, so a negative zero prints as "0.00".
  if (value.negative && digits.find_first_not_of("0.") != std::string::npos) {
    digits.insert(0, "-");
  }
  return digits;
}

std::string GuidToText(const std::string& stored) {
  if (stored.size() != 16) return {};
  // The first three groups are printed with their bytes reversed, while the last eight bytes keep
  // their stored order.
  auto b = [&](int i) { return static_cast<unsigned>(static_cast<std::uint8_t>(stored[i])); };
  char text[40];
  std::snprintf(text, sizeof text,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b(3),
                b(2), b(1), b(0), b(5), b(4), b(7), b(6), b(8), b(9), b(10), b(11), b(12), b(13),
                b(14), b(15));
  return text;
}

bool OleDateToCalendar(double ole_date, CalendarTime& out) {
  // Days from 0001-01-01 to 1899-12-30 is 693593; range check before any integer conversion.
  if (!(ole_date > -693594.0 && ole_date < 2958466.0)) return false;
  double whole = std::trunc(ole_date);
  double fraction = std::fabs(ole_date - whole);
  // Rounding to the nearest second can reach 86400, which the carry below turns into the next day.
  auto seconds = static_cast<long long>(std::llround(fraction * 86400.0));
  auto days = static_cast<long long>(whole);
  if (seconds >= 86400) {
    seconds -= 86400;
    days += 1;  // the time of day counts forward from the day, also before 1899
  }
  // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
  long long z = days - 25569 + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2 ? 1 : 0));
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.second = static_cast<int>(seconds % 60);
  // The year is tested only after conversion, so a date in range of the first check can still be
  // rejected here.
  return out.year >= 1 && out.year <= 9999;
}

}  // namespace vellutab::accessdb
