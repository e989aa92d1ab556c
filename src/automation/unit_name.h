#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellutab {

// The unit name (without ".service" or ".timer") of the task of that name: "vellutab-" and the
// name with every byte outside letters, digits, "_" and "." written as "\xNN", as systemd-escape
// does with "-" among them, so that no two names share a unit. Raises Error when the name is empty
// or too long for a unit name.
std::string UnitNameOfTask(std::string_view task_name);

// The task name of a unit name made by UnitNameOfTask; nothing for any other unit name.
std::optional<std::string> TaskNameOfUnit(std::string_view unit_name);

}  // namespace vellutab
