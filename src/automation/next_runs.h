#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "automation/scheduled_task.h"

namespace vellutab {

// Raises Error with a one-line reason when a time trigger cannot run as given (an interval out of
// range, no weekday, day or month chosen, a start time outside the day); event kinds always pass.
void CheckTrigger(const TaskTrigger& trigger);

// The first day of the period that the trigger's interval counts from: the begin date itself for
// daily triggers, the Sunday on or before it for weekly ones (weeks run Sunday to Saturday).
std::chrono::sys_days PeriodStart(const TaskTrigger& trigger);

// Whether a time trigger starts the task on `day` (never before its begin date); false for the
// event kinds.
bool RunsOn(const TaskTrigger& trigger, std::chrono::sys_days day);

// The start times of the trigger at or after `from`, earliest first, at most `count` of them, and
// none later than forty years after `from`; empty for the event kinds.
std::vector<std::chrono::local_seconds> NextRuns(const TaskTrigger& trigger,
                                                 std::chrono::local_seconds from,
                                                 std::size_t count);

}  // namespace vellutab
