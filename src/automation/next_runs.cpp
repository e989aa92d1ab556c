/*
 * Checks time triggers and finds their start days by plain calendar arithmetic on sys_days,
 * reading the trigger's local dates as day counts so that no time zone enters. RunsOn decides one
 * day at a time, using PeriodStart for the weekly interval and InWeekOfMonth for the monthly
 * weekday kind. NextRuns walks forward day by day and adds the start time to each matching day.
 */
#include "automation/next_runs.h"

#include "platform/error.h"

namespace vellutab {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr std::uint32_t kAllWeekdays = 0x7F;
constexpr std::uint32_t kAllDays = 0x7FFFFFFF;
constexpr std::uint32_t kAllMonths = 0xFFF;
constexpr int kMaxDailyInterval = 255;
constexpr int kMaxWeeklyInterval = 52;
constexpr days kSearchSpan{366 * 40};

bool HasBit(std::uint32_t bits, unsigned index) {
  return ((bits >> index) & 1U) != 0;
}

unsigned WeekdayIndex(sys_days day) {
  // c_encoding counts Sunday as 0, which matches the weekday bits, where Sunday is bit 0.
  return std::chrono::weekday(day).c_encoding();
}

bool InWeekOfMonth(const TaskTrigger& trigger, std::chrono::year_month_day date) {
  const unsigned day = static_cast<unsigned>(date.day());
  if (trigger.WhichWeek != kLastWeek)
    return (day - 1) / 7 + 1 == static_cast<unsigned>(trigger.WhichWeek);
  const auto last = std::chrono::year_month_day_last(date.year(), date.month() / std::chrono::last);
  // Last means within the month's final seven days. In a 30-day month, days 24 to 30 pass, since
  // 24 + 7 > 30, while day 23 fails.
  return day + 7 > static_cast<unsigned>(last.day());
}

}  // namespace

void CheckTrigger(const TaskTrigger& trigger) {
  if (!IsTimeKind(trigger.Kind)) return;
  // StartTime must lie in [0, 24 h), so adding it to a day in NextRuns never spills into the next
  // day.
  if (trigger.StartTime < std::chrono::seconds{0} || trigger.StartTime >= days{1})
    throw Error("The start time is not a time of day.");
  if (!trigger.BeginDate.ok()) throw Error("The begin date is not a date.");
  switch (trigger.Kind) {
    case TriggerKind::Daily:
      if (trigger.Interval < 1 || trigger.Interval > kMaxDailyInterval)
        throw Error("The interval in days must be from 1 to 255.");
      return;
    case TriggerKind::Weekly:
      if (trigger.Interval < 1 || trigger.Interval > kMaxWeeklyInterval)
        throw Error("The interval in weeks must be from 1 to 52.");
      if ((trigger.Weekdays & kAllWeekdays) == 0) throw Error("No weekday is chosen.");
      return;
    case TriggerKind::MonthlyOnDates:
      if ((trigger.Days & kAllDays) == 0) throw Error("No day of the month is chosen.");
      if ((trigger.Months & kAllMonths) == 0) throw Error("No month is chosen.");
      return;
    case TriggerKind::MonthlyOnWeekday:
      if (trigger.WhichWeek < 1 || trigger.WhichWeek > kLastWeek)
        throw Error("The week of the month must be from 1 to 5.");
      if ((trigger.Weekdays & kAllWeekdays) == 0) throw Error("No weekday is chosen.");
      if ((trigger.Months & kAllMonths) == 0) throw Error("No month is chosen.");
      return;
    default:
      return;
  }
}

sys_days PeriodStart(const TaskTrigger& trigger) {
  const sys_days begin(trigger.BeginDate);
  if (trigger.Kind != TriggerKind::Weekly) return begin;
  // Steps back by the weekday index; a Wednesday begin date (index 3) gives the Sunday three days
  // earlier.
  return begin - days{WeekdayIndex(begin)};
}

bool RunsOn(const TaskTrigger& trigger, sys_days day) {
  const sys_days begin(trigger.BeginDate);
  if (!IsTimeKind(trigger.Kind) || day < begin) return false;
  const std::chrono::year_month_day date(day);
  const unsigned month_index = static_cast<unsigned>(date.month()) - 1;
  switch (trigger.Kind) {
    case TriggerKind::Once:
      return day == begin;
    case TriggerKind::Daily:
      // Counts whole days from the begin date: with interval 3 from 1 March, 4 and 7 March match.
      return (day - begin).count() % trigger.Interval == 0;
    case TriggerKind::Weekly:
      return HasBit(trigger.Weekdays, WeekdayIndex(day)) &&
             (day - PeriodStart(trigger)).count() / 7 % trigger.Interval == 0;
    case TriggerKind::MonthlyOnDates:
      return HasBit(trigger.Months, month_index) &&
             HasBit(trigger.Days, static_cast<unsigned>(date.day()) - 1);
    case TriggerKind::MonthlyOnWeekday:
      return HasBit(trigger.Months, month_index) && HasBit(trigger.Weekdays, WeekdayIndex(day)) &&
             InWeekOfMonth(trigger, date);
    default:
      return false;
  }
}

std::vector<std::chrono::local_seconds> NextRuns(const TaskTrigger& trigger,
                                                 std::chrono::local_seconds from,
                                                 std::size_t count) {
  std::vector<std::chrono::local_seconds> runs;
  if (!IsTimeKind(trigger.Kind) || count == 0) return runs;
  // Flooring to whole days lets a start later today still be found. The start < from check below
  // then drops today's start if it has already passed.
  const sys_days first_day(std::chrono::floor<days>(from).time_since_epoch());
  // Walking day by day is plain and fast enough: a few thousand checks reach even a trigger that
  // runs only on 29 February.
  for (sys_days day = first_day; day < first_day + kSearchSpan; day += days{1}) {
    if (!RunsOn(trigger, day)) continue;
    const std::chrono::local_seconds start(day.time_since_epoch() + trigger.StartTime);
    if (start < from) continue;
    runs.push_back(start);
    // A Once trigger matches only one day, so the walk stops at its first start.
    if (runs.size() == count || trigger.Kind == TriggerKind::Once) break;
  }
  return runs;
}

}  // namespace vellutab
