/*
 * Formats and converts moments of the system clock in local time. Each conversion goes through
 * LocalTime, which breaks the seconds into calendar fields with the re-entrant localtime_r. TickMs
 * reads the steady clock instead.
 */
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

namespace vellutab {
namespace {

std::tm LocalTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace

std::string LogTimeStamp(std::chrono::system_clock::time_point when) {
  const std::tm t = LocalTime(when);
  // For a moment before the epoch the remainder is negative, so 1000 is added below: a count of -1
  // ms gives 999.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  char stamp[64];
  // tm counts years from 1900 and months from 0, hence the additions.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d:%03d", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                static_cast<int>(ms < 0 ? ms + 1000 : ms));
  return stamp;
}

std::string DateStamp(std::chrono::system_clock::time_point when) {
  const std::tm t = LocalTime(when);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return stamp;
}

std::chrono::local_seconds LocalSeconds(std::chrono::system_clock::time_point when) {
  const std::tm t = LocalTime(when);
  const std::chrono::year_month_day date{std::chrono::year{t.tm_year + 1900},
                                         std::chrono::month{static_cast<unsigned>(t.tm_mon + 1)},
                                         std::chrono::day{static_cast<unsigned>(t.tm_mday)}};
  // Built from the local calendar fields rather than by shifting by an offset, so the result is
  // the wall-clock reading, including any daylight-saving shift.
  return std::chrono::local_days(date) + std::chrono::hours{t.tm_hour} +
         std::chrono::minutes{t.tm_min} + std::chrono::seconds{t.tm_sec};
}

double TickMs() {
  // The steady clock's epoch is unspecified, so only the difference between two readings means
  // anything.
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(now).count();
}

}  // namespace vellutab
