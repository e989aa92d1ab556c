/*
 * Picks the task backend once per process and keeps it in a function-local static.
 * SetProgramTaskScheduler can replace it at any time, and ProgramTaskScheduler builds the default
 * only while the slot is empty.
 */
#include "automation/program_scheduler.h"

#include "automation/file_scheduler.h"
#include "platform/paths.h"
#include "platform/system_info.h"

namespace vellutab {
namespace {

std::unique_ptr<TaskScheduler>& Chosen() {
  static std::unique_ptr<TaskScheduler> scheduler;
  return scheduler;
}

}  // namespace

bool SystemdUserWorks(const CommandRunner& runner) {
  // Asking for the manager's environment needs nothing but a running user manager on the bus.
  return runner({"systemctl", "--user", "show-environment"}).ExitCode == 0;
}

std::unique_ptr<TaskScheduler> ChooseTaskScheduler(const CommandRunner& runner,
                                                   const std::string& task_folder) {
  // Any exit code other than 0 from the probe falls back to the file-kept tasks.
  if (SystemdUserWorks(runner))
    return std::make_unique<SystemdScheduler>(UserUnitFolder(), runner, sysinfo::CurrentUserName());
  return std::make_unique<FileScheduler>(task_folder);
}

TaskScheduler& ProgramTaskScheduler() {
  std::unique_ptr<TaskScheduler>& scheduler = Chosen();
  // Setting a null scheduler empties the slot, so the next call chooses again.
  if (!scheduler)
    scheduler = ChooseTaskScheduler(RunProcess, paths::AppDataDir("Vellutab") + "tasks");
  return *scheduler;
}

void SetProgramTaskScheduler(std::unique_ptr<TaskScheduler> scheduler) {
  Chosen() = std::move(scheduler);
}

}  // namespace vellutab
