/*
 * Builds the one-line English schedule text of a trigger. TriggerDescription picks a sentence
 * shape by the trigger's Kind and fills it from small helpers. Start gives the time of day and
 * DateText the begin date. Named and DayNumbers turn bit masks into names or day numbers, and
 * Listed joins those with commas and a final "and". Event kinds use no time or date fields; they
 * name only the user and, for sessions, where the connection comes from.
 */
#include "automation/trigger_description.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

namespace vellutab {
namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 5> kWeeks = {"first", "second", "third", "fourth", "last"};

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Only the last gap gets " and ": for {"a", "b", "c"}, i=1 adds ", " and i=2 (i+1 == 3) adds "
    // and ". An empty list gives "".
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// Bit i selects names[i], so bit 0 is Sunday or January. Weekday bits 0b0100010 give "Monday and
// Friday".
template <std::size_t N>
std::string Named(std::uint32_t bits, const std::array<std::string_view, N>& names) {
  std::vector<std::string> chosen;
  for (std::size_t i = 0; i < N; ++i) {
    if (((bits >> i) & 1U) != 0) chosen.emplace_back(names[i]);
  }
  return Listed(chosen);
}

std::string DayNumbers(std::uint32_t bits) {
  std::vector<std::string> days;
  // Bit 0 is day 1 and bit 30 is day 31; bit 31 is never read.
  for (unsigned i = 0; i < 31; ++i) {
    if (((bits >> i) & 1U) != 0) days.push_back(std::to_string(i + 1));
  }
  return Listed(days);
}

std::string Months(std::uint32_t bits) {
  // All twelve low bits set reads as "every month" instead of twelve names.
  return (bits & 0xFFF) == 0xFFF ? "every month" : Named(bits, kMonths);
}

std::string Start(const TaskTrigger& t) {
  const std::chrono::hh_mm_ss hms(t.StartTime);
  std::array<char, 64> text{};
  const int hour = static_cast<int>(hms.hours().count());
  const int minute = static_cast<int>(hms.minutes().count());
  const int second = static_cast<int>(hms.seconds().count());
  // Seconds appear only when non-zero: 08:30:00 gives "At 08:30" and 08:30:15 gives "At 08:30:15".
  if (second == 0) {
    std::snprintf(text.data(), text.size(), "At %02d:%02d", hour, minute);
  } else {
    std::snprintf(text.data(), text.size(), "At %02d:%02d:%02d", hour, minute, second);
  }
  return text.data();
}

std::string DateText(std::chrono::year_month_day date) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text.data();
}

std::string Every(int interval, const char* unit) {
  // An interval of 1 reads "every day"; 3 reads "every 3 days".
  return interval == 1 ? std::string("every ") + unit
                       : "every " + std::to_string(interval) + " " + unit + "s";
}

std::string OfUser(const TaskTrigger& t) {
  // An empty user name means the trigger applies to any user.
  return t.UserName.empty() ? "any user" : t.UserName;
}

std::string Session(const TaskTrigger& t, const char* what) {
  return std::string(what) + " of " + OfUser(t) +
         (t.RemoteConnection ? " from a remote computer" : " on the local computer");
}

}  // namespace

std::string TriggerDescription(const TaskTrigger& t) {
  const std::string starting = ", starting " + DateText(t.BeginDate);
  switch (t.Kind) {
    case TriggerKind::Once:
      return Start(t) + " on " + DateText(t.BeginDate);
    case TriggerKind::Daily:
      return Start(t) + " " + Every(t.Interval, "day") + starting;
    case TriggerKind::Weekly:
      return Start(t) + " every " + Named(t.Weekdays, kWeekdays) +
             (t.Interval == 1 ? std::string() : " of " + Every(t.Interval, "week")) + starting;
    case TriggerKind::MonthlyOnDates:
      return Start(t) + " on day " + DayNumbers(t.Days) + " of " + Months(t.Months) + starting;
    case TriggerKind::MonthlyOnWeekday:
      return Start(t) + " on the " +
             std::string(kWeeks.at(static_cast<std::size_t>(std::clamp(t.WhichWeek, 1, 5) - 1))) +
             " " + Named(t.Weekdays, kWeekdays) + " of " + Months(t.Months) + starting;
    case TriggerKind::AtStartUp:
      return "At system start-up";
    case TriggerKind::AtLogOn:
      return "At log-on of " + OfUser(t);
    case TriggerKind::OnIdle:
      return "When the computer is idle";
    case TriggerKind::OnSessionConnect:
      return Session(t, "On connection to the session");
    case TriggerKind::OnSessionDisconnect:
      return Session(t, "On disconnection from the session");
    case TriggerKind::OnWorkstationLock:
      return "On workstation lock of " + OfUser(t);
    case TriggerKind::OnWorkstationUnlock:
      return "On workstation unlock of " + OfUser(t);
  }
  // Reached only for a Kind value that no case names; the text is then empty.
  return {};
}

}  // namespace vellutab
