#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "automation/scheduled_task.h"

namespace vellutab {

// The folder of the user's own units: $XDG_CONFIG_HOME/systemd/user, by default
// ~/.config/systemd/user.
std::string UserUnitFolder();

// Prefix of the lines in a service unit that keep the task as it was entered.
inline constexpr std::string_view kTaskKeyPrefix = "X-Vellutab-";

// The unit files of a task: a service that runs the program, and a timer when the task has a
// trigger by date and time. Start-up and log-on triggers make the service wanted by the user's
// default target. Raises Error when the program, its parameters, its working folder or a duration
// cannot be written as a unit.
struct TaskUnits {
  std::string Service;
  std::optional<std::string> Timer;
  bool StartsWithSession = false;  // a start-up or log-on trigger: the service itself is enabled
};
TaskUnits UnitsOfTask(const ScheduledTask& task);

}  // namespace vellutab
