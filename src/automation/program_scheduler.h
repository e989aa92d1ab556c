#pragma once

#include <memory>

#include "automation/systemd_scheduler.h"
#include "automation/task_scheduler.h"

namespace vellutab {

// Whether the user's own systemd answers "systemctl --user" through `runner`.
bool SystemdUserWorks(const CommandRunner& runner);

// The scheduler for this user: systemd user timers when the user's systemd answers, else the tasks
// kept as files in `task_folder` (they can be edited but do not run).
std::unique_ptr<TaskScheduler> ChooseTaskScheduler(const CommandRunner& runner,
                                                   const std::string& task_folder);

// The scheduler the program's windows use: chosen once, on first use, from the real systemctl and
// the folder "tasks" of the program's data folder, unless one was set before.
TaskScheduler& ProgramTaskScheduler();
// Puts `scheduler` in place of the chosen one (tests and screenshots keep tasks in a scratch
// folder).
void SetProgramTaskScheduler(std::unique_ptr<TaskScheduler> scheduler);

}  // namespace vellutab
