#pragma once

#include <string>
#include <vector>

#include "automation/scheduled_task.h"

namespace vellutab {

// The scheduler of the local computer, whichever backend runs its tasks. Every operation that
// fails raises Error with the reason users see.
class TaskScheduler {
 public:
  virtual ~TaskScheduler() = default;

  // Names of the tasks, sorted.
  virtual std::vector<std::string> List() = 0;
  // The task as stored; nothing when no task has that name.
  virtual std::optional<ScheduledTask> Get(const std::string& name) = 0;
  // Adds a task. A task of the same name is an error: "A task named "<name>" already exists.".
  virtual void Create(const ScheduledTask& task) = 0;
  // Replaces the stored task of the same name; an error when there is none.
  virtual void Update(const ScheduledTask& task) = 0;
  // Removes the task and everything kept for it; an error when there is none.
  virtual void Delete(const std::string& name) = 0;
  // Starts the task once, now, whatever its schedule.
  virtual void RunNow(const std::string& name) = 0;
  // Sets the task's "Enabled" flag and arms or disarms its schedule.
  virtual void SetEnabled(const std::string& name, bool enabled) = 0;
  // Status, next and last run and the last run's result.
  virtual TaskRunInfo RunInfo(const std::string& name) = 0;
};

}  // namespace vellutab
