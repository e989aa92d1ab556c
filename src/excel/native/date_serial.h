#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vellutab {

// A day number split into calendar and clock fields.
struct TDateTimeParts {
  int Year = 0;
  int Month = 0;      // 1..12
  int Day = 0;        // 1..31
  int DayOfWeek = 0;  // 0 = Sunday
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
  std::int64_t WholeDays = 0;  // the day count before the time of day, for elapsed-time items
};

// Decodes a workbook day number into `parts`: 0 is 1899-12-30 in the 1900 system and 1904-01-01
// in the 1904 system, the fraction is the time of day. The clock is rounded to the nearest
// millisecond, or to the nearest second when `whole_seconds` is set (what a display without
// fractions of a second shows). False, leaving `parts` as it was, for values outside the years 1
// to 9999 or not finite.
bool DecodeDaySerial(double serial, bool date1904, bool whole_seconds, TDateTimeParts& parts);

// The day number of an ISO 8601 text as date cells of XML workbooks hold it: "2020-03-15",
// "2020-03-15T10:30:00", "2020-03-15T10:30:00.250Z", or a time alone ("10:30:00", day 0). A zone
// suffix ("Z", "+02:00") is accepted and not applied. Nothing for any other text or a date
// outside the years 1 to 9999.
std::optional<double> DaySerialFromIso(std::string_view text, bool date1904);

}  // namespace vellutab
