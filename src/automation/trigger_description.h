#pragma once

#include <string>

#include "automation/scheduled_task.h"

namespace vellutab {

// The text the task list shows as a task's schedule and the new-task wizard repeats on its last
// page: "At 08:30 every 2 days, starting 2027-01-02", "At 12:00 on the last Friday of March and
// December, starting ...", "At log-on of any user". Dates are ISO 8601; the time shows seconds only
// when they are not zero.
std::string TriggerDescription(const TaskTrigger& trigger);

}  // namespace vellutab
