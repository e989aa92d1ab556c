#pragma once

#include <functional>
#include <string>
#include <vector>

#include "automation/systemd_units.h"
#include "automation/task_scheduler.h"
#include "platform/process.h"

namespace vellutab {

// Runs a command given as words, never through a shell; tests put a fake in its place.
using CommandRunner = std::function<ProcessResult(const std::vector<std::string>&)>;

// Tasks as systemd user units: "vellutab-<escaped name>.service" runs the program and
// "<same>.timer" starts it on schedule; the service keeps the task's fields so that they read back
// as written. Changes are made with "systemctl --user" through the runner. Creating or updating a
// task that holds something systemd cannot honour (see UnsupportedParts) raises Error with the
// first reason instead of leaving it out.
class SystemdScheduler : public TaskScheduler {
 public:
  SystemdScheduler(std::string unit_folder, CommandRunner runner, std::string current_user);

  std::vector<std::string> List() override;
  std::optional<ScheduledTask> Get(const std::string& name) override;
  void Create(const ScheduledTask& task) override;
  void Update(const ScheduledTask& task) override;
  void Delete(const std::string& name) override;
  void RunNow(const std::string& name) override;
  void SetEnabled(const std::string& name, bool enabled) override;
  // Status and times from "systemctl --user show"; "Unknown" when systemd cannot be asked.
  TaskRunInfo RunInfo(const std::string& name) override;

 private:
  std::string UnitFile(const std::string& unit, std::string_view suffix) const;
  ScheduledTask Existing(const std::string& name);
  // The units of the task; raises Error when the task holds something systemd cannot honour.
  TaskUnits Checked(const ScheduledTask& task) const;
  void Write(const ScheduledTask& task, const TaskUnits& units);
  void Arm(const ScheduledTask& task, bool on);
  void Systemctl(std::vector<std::string> arguments);

  std::string unit_folder_;
  CommandRunner runner_;
  std::string current_user_;
};

}  // namespace vellutab
