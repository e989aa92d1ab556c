#include "automation/calendar_expression.h"

#include <array>
#include <cstdio>

#include "automation/next_runs.h"

namespace vellutab {
namespace {

// printf-style formatting of a few numbers into a short text.
template <typename... Args>
std::string Printed(const char* format, Args... args) {
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), format, args...);
  return buffer.data();
}

constexpr std::array<const char*, 7> kWeekdayNames = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};

// The numbers 1..`count` whose bit is set, two digits each, joined by commas; "*" when all are.
std::string NumberList(std::uint32_t bits, unsigned count) {
  const std::uint32_t all = (1U << count) - 1;
  if ((bits & all) == all) return "*";
  std::string list;
  for (unsigned i = 0; i < count; ++i) {
    if (((bits >> i) & 1U) == 0) continue;
    if (!list.empty()) list += ',';
    list += Printed("%02u", i + 1);
  }
  return list;
}

std::string WeekdayList(std::uint32_t bits) {
  std::string list;
  for (unsigned i = 0; i < kWeekdayNames.size(); ++i) {
    if (((bits >> i) & 1U) == 0) continue;
    if (!list.empty()) list += ',';
    list += kWeekdayNames[i];
  }
  return list;
}

std::string DateText(std::chrono::year_month_day date) {
  return Printed("%04d-%02u-%02u", static_cast<int>(date.year()),
                 static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

std::string TimeText(std::chrono::seconds time) {
  const std::chrono::hh_mm_ss hms(time);
  return Printed("%02d:%02d:%02d", static_cast<int>(hms.hours().count()),
                 static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
}

// The days of the month of "which week": the first four weeks are days 1-7, 8-14, ...; the last is
// the month's last seven days, counted from its end ("~01..07").
std::string WeekOfMonthDays(int which_week) {
  if (which_week == kLastWeek) return "~01..07";
  const int first = (which_week - 1) * 7 + 1;
  return Printed("-%02d..%02d", first, first + 6);
}

// Checks the date given as $1 and the period start as $2 against today: not before the begin date,
// and a whole number of periods of $4 days, times $3, after the start. "date -u -d" turns both
// dates into midnight UTC, so their difference is an exact number of days whatever the time zone.
constexpr const char* kGuardScript =
    "[ -z \"$TRIGGER_UNIT\" ] && exit 0; "
    "day() { date -u -d \"$1\" +%s; }; "
    "today=$(day \"$(date +%F)\"); "
    "[ \"$today\" -ge \"$(day \"$1\")\" ] && "
    "[ $(( (today - $(day \"$2\")) / 86400 / $4 % $3 )) -eq 0 ]";

}  // namespace

std::optional<std::string> CalendarExpression(const TaskTrigger& trigger) {
  CheckTrigger(trigger);
  const std::string time = TimeText(trigger.StartTime);
  switch (trigger.Kind) {
    case TriggerKind::Once:
      return DateText(trigger.BeginDate) + " " + time;
    case TriggerKind::Daily:
      return "*-*-* " + time;
    case TriggerKind::Weekly:
      return WeekdayList(trigger.Weekdays) + " *-*-* " + time;
    case TriggerKind::MonthlyOnDates:
      return "*-" + NumberList(trigger.Months, 12) + "-" + NumberList(trigger.Days, 31) + " " +
             time;
    case TriggerKind::MonthlyOnWeekday:
      return WeekdayList(trigger.Weekdays) + " *-" + NumberList(trigger.Months, 12) +
             WeekOfMonthDays(trigger.WhichWeek) + " " + time;
    default:
      return std::nullopt;
  }
}

std::optional<std::vector<std::string>> CalendarGuard(const TaskTrigger& trigger) {
  if (!IsTimeKind(trigger.Kind) || trigger.Kind == TriggerKind::Once) return std::nullopt;
  const bool counted = trigger.Kind == TriggerKind::Daily || trigger.Kind == TriggerKind::Weekly;
  const int interval = counted ? trigger.Interval : 1;
  const int period_days = trigger.Kind == TriggerKind::Weekly ? 7 : 1;
  return std::vector<std::string>{"/bin/sh",
                                  "-c",
                                  kGuardScript,
                                  "schedule-guard",
                                  DateText(trigger.BeginDate),
                                  DateText(std::chrono::year_month_day(PeriodStart(trigger))),
                                  std::to_string(interval),
                                  std::to_string(period_days)};
}

}  // namespace vellutab
