#pragma once

#include <optional>
#include <string>
#include <vector>

#include "automation/scheduled_task.h"

namespace vellutab {

// The systemd OnCalendar= expression of a time trigger, in local time ("Mon,Fri *-01,03-01..07
// 08:30:00"); nothing for the event kinds. The expression alone fires on every day that the
// trigger's weekday, day and month choices allow, from any date on.
std::optional<std::string> CalendarExpression(const TaskTrigger& trigger);

// The command that narrows the expression's days down to the trigger's own: never before the begin
// date, and only in every n-th day or week counted from it. A calendar expression cannot say either
// (its repetitions restart each month or year), so the service runs this before the program and
// systemd skips the run when it fails. Starts that no timer caused (run now) always pass. Nothing
// for the kinds that need no narrowing (once, the event kinds).
std::optional<std::vector<std::string>> CalendarGuard(const TaskTrigger& trigger);

}  // namespace vellutab
