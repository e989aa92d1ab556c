/*
 * Keeps each task as systemd user units in the unit folder: a service file, plus a timer file when
 * the task has a date-and-time trigger. The service file's prefixed record lines are where Get
 * reads the task's fields back from. Changing methods follow one order: look the task up, check
 * and render its units, disarm the old units, write the files and reload the daemon, then arm the
 * new ones. Each systemctl call goes through the injected runner, and a nonzero exit becomes an
 * Error carrying systemd's trimmed output. RunInfo calls the runner itself and treats a failed
 * "show" as nothing known rather than as an error.
 */
#include "automation/systemd_scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "automation/next_runs.h"
#include "automation/scheduler_support.h"
#include "automation/systemd_units.h"
#include "automation/task_record.h"
#include "automation/unit_name.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/text.h"

namespace vellutab {
namespace {

// Appended to the name from UnitNameOfTask; List also compares kService with a path's extension,
// which includes the dot.
constexpr std::string_view kService = ".service";
constexpr std::string_view kTimer = ".timer";

using Properties = std::map<std::string, std::string, std::less<>>;

// Splits at the first "=" so a value may itself hold "="; a line without "=" is skipped and a
// repeated key keeps its last value. Example: "ActiveState=active\nExecMainStatus=0" gives two
// entries.
Properties ParseProperties(const std::string& output) {
  Properties properties;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) properties[line.substr(0, equals)] = line.substr(equals + 1);
    start = end + 1;
  }
  return properties;
}

// A time printed by "--timestamp=unix" ("@1765702800"), as local time; nothing when unset.
std::optional<std::chrono::local_seconds> ShownTime(const Properties& properties,
                                                    std::string_view key) {
  const auto found = properties.find(key);
  // Needs "@" and at least one more character, so an empty value or "n/a" reads as unset.
  if (found == properties.end() || found->second.size() < 2 || found->second[0] != '@')
    return std::nullopt;
  // atoll stops at the first non-digit; "@abc" gives 0, which the next line treats as unset.
  const long long seconds = std::atoll(found->second.c_str() + 1);
  if (seconds <= 0) return std::nullopt;
  return LocalSeconds(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
}

// A missing key reads as an empty string, so comparisons with "loaded" or "disabled" simply fail.
std::string Property(const Properties& properties, std::string_view key) {
  const auto found = properties.find(key);
  return found == properties.end() ? std::string() : found->second;
}

// The first time-kind trigger, the same one UnitsOfTask builds the timer from; later timed
// triggers get no timer of their own.
const TaskTrigger* TimedTrigger(const ScheduledTask& task) {
  for (const TaskTrigger& trigger : task.Triggers) {
    if (IsTimeKind(trigger.Kind)) return &trigger;
  }
  return nullptr;
}

// The same test UnitsOfTask uses for StartsWithSession, so Arm enables the service exactly when
// the written unit has an [Install] section.
bool StartsWithSession(const ScheduledTask& task) {
  return std::any_of(task.Triggers.begin(), task.Triggers.end(), [](const TaskTrigger& trigger) {
    return trigger.Kind == TriggerKind::AtStartUp || trigger.Kind == TriggerKind::AtLogOn;
  });
}

}  // namespace

SystemdScheduler::SystemdScheduler(std::string unit_folder, CommandRunner runner,
                                   std::string current_user)
    : unit_folder_(std::move(unit_folder)),
      runner_(std::move(runner)),
      current_user_(std::move(current_user)) {}

std::string SystemdScheduler::UnitFile(const std::string& unit, std::string_view suffix) const {
  return unit_folder_ + "/" + unit + std::string(suffix);
}

// Takes the arguments by value so "systemctl --user" can be put in front; a failure throws and
// ends the caller's sequence at that step.
void SystemdScheduler::Systemctl(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"systemctl", "--user"});
  const ProcessResult result = runner_(arguments);
  if (result.ExitCode != 0)
    throw Error("systemctl failed: " + std::string(text::Trim(result.Output)));
}

std::vector<std::string> SystemdScheduler::List() {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overload turns a missing or unreadable folder into an empty listing instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(unit_folder_, error)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() != kService) continue;
    // Stems that TaskNameOfUnit rejects are skipped; the result is sorted for a stable order.
    if (auto name = TaskNameOfUnit(path.stem().string())) names.push_back(std::move(*name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<ScheduledTask> SystemdScheduler::Get(const std::string& name) {
  const std::string file = UnitFile(UnitNameOfTask(name), kService);
  // A task exists exactly when its service file does; a damaged record raises Error instead of
  // returning nothing.
  if (!files::FileExists(file)) return std::nullopt;
  return TaskOfRecordLines(files::ReadWholeFile(file), kTaskKeyPrefix, name);
}

ScheduledTask SystemdScheduler::Existing(const std::string& name) {
  std::optional<ScheduledTask> task = Get(name);
  if (!task) throw Error("There is no task named \"" + name + "\".");
  return std::move(*task);
}

TaskUnits SystemdScheduler::Checked(const ScheduledTask& task) const {
  const std::vector<std::string> unsupported = UnsupportedParts(task, current_user_);
  // Only the first reason is raised; nothing has been written or disarmed by then.
  if (!unsupported.empty()) throw Error(unsupported.front());
  return UnitsOfTask(task);
}

void SystemdScheduler::Write(const ScheduledTask& task, const TaskUnits& units) {
  const std::string unit = UnitNameOfTask(task.Name);
  files::ForceDirectories(unit_folder_);
  files::WriteFileAtomic(UnitFile(unit, kService), units.Service, 0600);
  if (units.Timer) {
    files::WriteFileAtomic(UnitFile(unit, kTimer), *units.Timer, 0600);
  } else {
    // A timer file left from the task's previous triggers is removed when the new units have no
    // timer.
    files::DeleteFileQuietly(UnitFile(unit, kTimer));
  }
  // The reload comes before Arm so systemd knows the new files when it enables them.
  Systemctl({"daemon-reload"});
}

// Enables and starts the timer, and enables the service for start-up and log-on triggers; or the
// reverse. A running program is left to end by itself.
void SystemdScheduler::Arm(const ScheduledTask& task, bool on) {
  const std::string unit = UnitNameOfTask(task.Name);
  if (TimedTrigger(task) != nullptr)
    Systemctl({on ? "enable" : "disable", "--now", unit + std::string(kTimer)});
  if (StartsWithSession(task)) Systemctl({on ? "enable" : "disable", unit + std::string(kService)});
}

void SystemdScheduler::Create(const ScheduledTask& task) {
  // The name is checked first and Checked throws before any file is written.
  if (Get(task.Name)) throw Error("A task named \"" + task.Name + "\" already exists.");
  Write(task, Checked(task));
  if (task.Has(TaskFlag::Enabled)) Arm(task, true);
}

void SystemdScheduler::Update(const ScheduledTask& task) {
  const ScheduledTask old = Existing(task.Name);
  // Checked before anything changes, so a task that cannot be written stays armed as it was.
  const TaskUnits units = Checked(task);
  // Disarmed by the old task's triggers, since the new one may have dropped a timed or session
  // trigger whose unit would otherwise stay enabled.
  Arm(old, false);
  Write(task, units);
  if (task.Has(TaskFlag::Enabled)) Arm(task, true);
}

void SystemdScheduler::Delete(const std::string& name) {
  const ScheduledTask task = Existing(name);
  // Disarmed while the unit files still exist so systemctl can find them; the reload after
  // deleting drops them from systemd.
  Arm(task, false);
  const std::string unit = UnitNameOfTask(name);
  files::DeleteFileQuietly(UnitFile(unit, kTimer));
  files::DeleteFileQuietly(UnitFile(unit, kService));
  Systemctl({"daemon-reload"});
}

void SystemdScheduler::RunNow(const std::string& name) {
  // Called only for its Error on an unknown name. With RefuseManualStart in the unit, systemctl
  // fails and this raises Error.
  Existing(name);
  Systemctl({"start", "--no-block", UnitNameOfTask(name) + std::string(kService)});
}

void SystemdScheduler::SetEnabled(const std::string& name, bool enabled) {
  ScheduledTask task = Existing(name);
  task.Set(TaskFlag::Enabled, enabled);
  // The Enabled flag lives in the record lines, so the units are rewritten before arming or
  // disarming.
  Write(task, Checked(task));
  Arm(task, enabled);
}

TaskRunInfo SystemdScheduler::RunInfo(const std::string& name) {
  const ScheduledTask task = Existing(name);
  const std::string unit = UnitNameOfTask(name);
  const TaskTrigger* timed = TimedTrigger(task);
  const auto show = [&](std::string_view suffix, std::initializer_list<const char*> keys) {
    std::vector<std::string> command = {"systemctl", "--user", "show", "--timestamp=unix"};
    for (const char* key : keys)
      command.insert(command.end(), {"-p", key});
    command.push_back(unit + std::string(suffix));
    const ProcessResult result = runner_(command);
    // A failed show yields nothing rather than an exception, so RunInfo never throws for systemd's
    // state.
    return result.ExitCode == 0 ? std::optional(ParseProperties(result.Output)) : std::nullopt;
  };
  TaskRunInfo info;
  const auto service = show(kService, {"LoadState", "ActiveState", "UnitFileState",
                                       "ExecMainStartTimestamp", "ExecMainStatus"});
  const auto timer = timed != nullptr
                         ? show(kTimer, {"ActiveState", "UnitFileState", "NextElapseUSecRealtime"})
                         : std::nullopt;
  // Returns info as default-constructed when the service cannot be shown, is not loaded, or the
  // timer the task should have cannot be shown.
  if (!service || Property(*service, "LoadState") != "loaded" || (timed != nullptr && !timer))
    return info;
  info.LastRun = ShownTime(*service, "ExecMainStartTimestamp");
  // ExecMainStatus is read only after a recorded start; a missing value gives atoi's 0.
  if (info.LastRun) info.LastResult = std::atoi(Property(*service, "ExecMainStatus").c_str());
  if (timer) {
    // systemd's next elapse ignores the guard that picks every n-th day; the first start at or
    // after it that the guard lets through is the next run.
    if (const auto elapse = ShownTime(*timer, "NextElapseUSecRealtime")) {
      const auto runs = NextRuns(*timed, *elapse, 1);
      if (!runs.empty()) info.NextRun = runs.front();
    }
  }
  const std::string active = Property(*service, "ActiveState");
  // The enabled state comes from the timer when there is one, otherwise from the service.
  const Properties& armed = timer ? *timer : *service;
  // Checks go in priority order, so a running task shows Running even when disabled. Example: a
  // timer with no next run gives NoMoreRuns, but adding a log-on trigger keeps it Ready.
  if (active == "active" || active == "activating" || active == "deactivating" ||
      active == "reloading") {
    info.Status = TaskStatus::Running;
  } else if (Property(armed, "UnitFileState") == "disabled") {
    info.Status = TaskStatus::Disabled;
  } else if (task.Triggers.empty()) {
    info.Status = TaskStatus::NoValidTriggers;
  } else if (timer && !info.NextRun && !StartsWithSession(task)) {
    info.Status = TaskStatus::NoMoreRuns;
  } else {
    info.Status = TaskStatus::Ready;
  }
  return info;
}

}  // namespace vellutab
