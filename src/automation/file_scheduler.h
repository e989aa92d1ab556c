#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "automation/task_scheduler.h"

namespace vellutab {

// Keeps each task in a file of its own in one folder, and starts nothing: for tests, and for
// machines without a user systemd, where tasks can be kept and edited but do not run. "Run now"
// records the moment as the task's last run; the next run is worked out from the triggers.
class FileScheduler : public TaskScheduler {
 public:
  using Clock = std::function<std::chrono::local_seconds()>;

  // The folder is created when the first task is stored.
  explicit FileScheduler(std::string folder, Clock now = DefaultClock());

  std::vector<std::string> List() override;
  std::optional<ScheduledTask> Get(const std::string& name) override;
  void Create(const ScheduledTask& task) override;
  void Update(const ScheduledTask& task) override;
  void Delete(const std::string& name) override;
  void RunNow(const std::string& name) override;
  void SetEnabled(const std::string& name, bool enabled) override;
  TaskRunInfo RunInfo(const std::string& name) override;

 private:
  static Clock DefaultClock();
  std::string TaskFile(const std::string& name) const;
  std::string RunFile(const std::string& name) const;
  ScheduledTask Existing(const std::string& name);
  void Store(const ScheduledTask& task);

  std::string folder_;
  Clock now_;
};

}  // namespace vellutab
