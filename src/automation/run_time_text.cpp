/*
 * Formats run times through the database value formatter, after first turning them into day
 * numbers counted the way that formatter counts them.
 */
#include "automation/run_time_text.h"

#include "accessdb/value.h"

namespace vellutab {
namespace {

constexpr std::string_view kNever = "Never";

// Days since 30 December 1899 with the time of day as the fraction, as the formatter counts them.
double OleDate(std::chrono::local_seconds when) {
  using namespace std::chrono;
  constexpr sys_days kOleEpoch = 1899y / December / 30;
  // Local seconds are counted like sys_days here, so the difference is a plain offset. For
  // example, 1900-01-01 00:00 gives 2.0 days and 12:00 on that day gives 2.5.
  const seconds since = when.time_since_epoch() - kOleEpoch.time_since_epoch();
  return static_cast<double>(since.count()) / 86400.0;
}

}  // namespace

std::string RunTimeText(const std::optional<std::chrono::local_seconds>& when,
                        const LocaleSettings& locale) {
  if (!when) return std::string(kNever);
  return accessdb::sql::GeneralDateText(OleDate(*when), locale);
}

std::string LongRunTimeText(const std::optional<std::chrono::local_seconds>& when,
                            const LocaleSettings& locale) {
  if (!when) return std::string(kNever);
  const double date = OleDate(*when);
  // The same day number is formatted twice, once for the time and once for the date.
  return accessdb::sql::FormatValue(date, "Long Time", locale) + ", " +
         accessdb::sql::FormatValue(date, "Long Date", locale);
}

}  // namespace vellutab
