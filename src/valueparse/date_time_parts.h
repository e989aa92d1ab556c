#pragma once

#include <optional>

namespace vellutab {

// A calendar date and time of day, as decoded from a text or a day number.
struct DateTimeParts {
  int year = 1900;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  bool operator==(const DateTimeParts&) const = default;
};

// True for years 1-9999, a day that exists in its month, hours 0-23, minutes and seconds 0-59
// and milliseconds 0-999.
bool IsValidDateTime(const DateTimeParts& parts);

// `parts` unchanged when valid; raises Error "Invalid argument to date encode" otherwise.
DateTimeParts EncodeDateTime(const DateTimeParts& parts);

// Days counted from 1899-12-30 (day 0) with the time as the fraction; `parts` must be valid.
double DateTimeToSerial(const DateTimeParts& parts);

// The date and time of a day number counted from 1899-12-30, rounded to the millisecond; nothing
// when the number lies outside the years 1-9999. For a negative number the fraction still counts
// forward from midnight, as spreadsheets and Access store it.
std::optional<DateTimeParts> SerialToDateTime(double serial);

}  // namespace vellutab
