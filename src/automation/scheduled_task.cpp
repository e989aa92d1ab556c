/*
 * Maps trigger kinds, flags and statuses to their classification and display texts. The text
 * tables are indexed by the enum's value, so their order must follow the enum declarations.
 */
#include "automation/scheduled_task.h"

#include <array>

namespace vellutab {

bool IsTimeKind(TriggerKind kind) {
  switch (kind) {
    case TriggerKind::Once:
    case TriggerKind::Daily:
    case TriggerKind::Weekly:
    case TriggerKind::MonthlyOnDates:
    case TriggerKind::MonthlyOnWeekday:
      return true;
    default:
      return false;
  }
}

std::string_view FlagText(TaskFlag flag) {
  static constexpr std::array<std::string_view, kTaskFlagCount> kTexts = {
      "Allow task to be run on demand",
      "Force stop runing task",
      "Start if the computer is on AC power",
      "Stop if switches to battery power",
      "Enabled",
      "Hiden",
      "Start if the computer is idle",
      "Stop on idle end",
      "Restart if the idle resume",
      "Start if the connection Avaible",
      "Start as soon as possible",
      "Wake the computer to run task",
      "Start Only when user logged on",
  };
  // at() throws std::out_of_range for a value outside the thirteen flags, instead of reading past
  // the table.
  return kTexts.at(static_cast<std::size_t>(flag));
}

std::string_view StatusText(TaskStatus status) {
  static constexpr std::array<std::string_view, 10> kTexts = {
      "Ready",         "Running",    "Disabled",          "Has not run", "No more runs",
      "Not scheduled", "Terminated", "No valid triggers", "Unknown",     "Queued",
  };
  // Ten texts, one per TaskStatus, in declaration order.
  return kTexts.at(static_cast<std::size_t>(status));
}

}  // namespace vellutab
