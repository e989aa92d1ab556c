/*
 * Stores each task as a record file in one folder, named after the task's unit name, and its last
 * run as a second file holding a count of local seconds. Create, Update and SetEnabled all go
 * through Store, which checks every trigger before anything is written. Existing serves as the
 * existence check for the other operations. RunInfo combines the triggers' next runs, taken from
 * the injected clock, with the stored last run.
 */
#include "automation/file_scheduler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "automation/next_runs.h"
#include "automation/task_record.h"
#include "automation/unit_name.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/files.h"

namespace vellutab {
namespace {

constexpr std::string_view kTaskExtension = ".task";
constexpr std::string_view kRunExtension = ".lastrun";

}  // namespace

FileScheduler::FileScheduler(std::string folder, Clock now)
    : folder_(std::move(folder)), now_(std::move(now)) {}

FileScheduler::Clock FileScheduler::DefaultClock() {
  return [] { return LocalSeconds(); };
}

std::string FileScheduler::TaskFile(const std::string& name) const {
  return folder_ + "/" + UnitNameOfTask(name) + std::string(kTaskExtension);
}

std::string FileScheduler::RunFile(const std::string& name) const {
  return folder_ + "/" + UnitNameOfTask(name) + std::string(kRunExtension);
}

std::vector<std::string> FileScheduler::List() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() != kTaskExtension) continue;
    // Files whose stem does not convert back to a task name are skipped, so stray .task files do
    // not show up as tasks.
    if (auto name = TaskNameOfUnit(path.stem().string())) names.push_back(std::move(*name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<ScheduledTask> FileScheduler::Get(const std::string& name) {
  const std::string file = TaskFile(name);
  if (!files::FileExists(file)) return std::nullopt;
  return TaskOfRecordLines(files::ReadWholeFile(file), "", name);
}

ScheduledTask FileScheduler::Existing(const std::string& name) {
  std::optional<ScheduledTask> task = Get(name);
  if (!task) throw Error("There is no task named \"" + name + "\".");
  return std::move(*task);
}

void FileScheduler::Store(const ScheduledTask& task) {
  for (const TaskTrigger& trigger : task.Triggers)
    CheckTrigger(trigger);
  files::ForceDirectories(folder_);
  files::WriteFileAtomic(TaskFile(task.Name), TaskRecordLines(task, ""), 0600);
}

void FileScheduler::Create(const ScheduledTask& task) {
  if (Get(task.Name)) throw Error("A task named \"" + task.Name + "\" already exists.");
  Store(task);
}

void FileScheduler::Update(const ScheduledTask& task) {
  // Called only for its throw: updating a task that does not exist fails instead of creating it.
  Existing(task.Name);
  Store(task);
}

void FileScheduler::Delete(const std::string& name) {
  Existing(name);
  // The last-run file is removed first and quietly, since a task that never ran has none.
  files::DeleteFileQuietly(RunFile(name));
  if (std::remove(TaskFile(name).c_str()) != 0) throw Error(files::IoErrorText(TaskFile(name)));
}

void FileScheduler::RunNow(const std::string& name) {
  Existing(name);
  // Stored as a plain count of seconds; for example, 2000-01-01 00:00 local is 946684800. RunInfo
  // reads it back with atoll.
  const auto seconds = now_().time_since_epoch().count();
  files::WriteFileAtomic(RunFile(name), std::to_string(seconds) + "\n", 0600);
}

void FileScheduler::SetEnabled(const std::string& name, bool enabled) {
  ScheduledTask task = Existing(name);
  task.Set(TaskFlag::Enabled, enabled);
  Store(task);
}

TaskRunInfo FileScheduler::RunInfo(const std::string& name) {
  const ScheduledTask task = Existing(name);
  TaskRunInfo info;
  const std::chrono::local_seconds now = now_();
  bool all_timed = true;
  for (const TaskTrigger& trigger : task.Triggers) {
    // all_timed stays true only if every trigger is a calendar kind. A single event trigger means
    // the task may still run even when no next time exists.
    all_timed = all_timed && IsTimeKind(trigger.Kind);
    const auto runs = NextRuns(trigger, now, 1);
    if (!runs.empty() && (!info.NextRun || runs.front() < *info.NextRun))
      info.NextRun = runs.front();
  }
  if (files::FileExists(RunFile(name))) {
    const std::string text = files::ReadWholeFile(RunFile(name));
    info.LastRun = std::chrono::local_seconds(std::chrono::seconds(std::atoll(text.c_str())));
  }
  if (!task.Has(TaskFlag::Enabled)) {
    info.Status = TaskStatus::Disabled;
  } else if (task.Triggers.empty()) {
    info.Status = TaskStatus::NoValidTriggers;
  } else if (all_timed && !info.NextRun) {
    info.Status = TaskStatus::NoMoreRuns;
  } else {
    info.Status = TaskStatus::Ready;
  }
  // A disabled task shows no next run, even when its triggers have one.
  if (info.Status == TaskStatus::Disabled) info.NextRun.reset();
  return info;
}

}  // namespace vellutab
