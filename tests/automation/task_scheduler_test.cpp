// Both scheduler backends through the same interface; the systemd one with a fake systemctl.
#include <memory>

#include <gtest/gtest.h>

#include "automation/file_scheduler.h"
#include "automation/systemd_scheduler.h"
#include "automation/systemd_units.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using namespace std::chrono;
using testing::ErrorOf;

// Answers systemctl as a user manager would, from what it was told to do, and records every call.
struct FakeSystemctl {
  ProcessResult operator()(const std::vector<std::string>& words) {
    calls.push_back(words);
    std::string line;
    for (std::size_t i = 2; i < words.size(); ++i)
      line += (i > 2 ? " " : "") + words[i];
    // The last word is taken as the unit and words[2] as the verb, so every call is assumed to
    // have at least three words ending in a unit name.
    const std::string& unit = words.back();
    // enable and disable record per-unit state, while start only remembers the last unit started.
    // Every verb other than show answers exit 0 with no output.
    if (words[2] == "enable" || words[2] == "disable") enabled[unit] = words[2] == "enable";
    if (words[2] == "start") started = unit;
    if (words[2] != "show") return {0, ""};
    std::string output = "LoadState=loaded\nActiveState=inactive\n";
    output += "UnitFileState=" + std::string(enabled[unit] ? "enabled" : "disabled") + "\n";
    // The next elapse appears only while the timer is enabled, which is how a disabled task ends
    // up with no NextRun.
    if (unit.ends_with(".timer") && enabled[unit]) output += "NextElapseUSecRealtime=@1893456000\n";
    // Once any unit has been started, every .service reports a start time and exit status 3;
    // before that none does, which drives LastRun before and after RunNow.
    if (unit.ends_with(".service") && !started.empty())
      output += "ExecMainStartTimestamp=@1893400000\nExecMainStatus=3\n";
    return {0, output};
  }
  std::vector<std::vector<std::string>> calls;
  std::map<std::string, bool> enabled;
  std::string started;
};

// name becomes the test-name suffix through the generator at the instantiation. make builds a
// backend rooted under the given temp folder.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<TaskScheduler>(const std::string& folder)> make;
};

class TaskSchedulerTest : public ::testing::TestWithParam<Backend> {
 protected:
  testing::TempDir dir_;
  // dir_ is declared first, so it is built before the factory uses its path and destroyed after
  // the scheduler.
  std::unique_ptr<TaskScheduler> scheduler_ = GetParam().make(dir_.path());
};

// The fields exercise storage edge cases: quoted parameters with a space, a comment holding a
// newline and a percent sign, and a 12-hour limit. The trigger runs every second day from 30
// December 2029 at 08:30.
ScheduledTask DailyTask(const std::string& name) {
  ScheduledTask task;
  task.Name = name;
  task.Application = "/usr/bin/vellutab";
  task.Parameters = "session='/home/ann/my load.xlf' logfile=/tmp/x.log";
  task.WorkingDirectory = "/home/ann";
  task.Comment = "Loads the price list.\nEvery day 100% sure";
  task.Creator = "ann";
  task.ExecutionTimeLimit = "PT12H";
  TaskTrigger trigger;
  trigger.Kind = TriggerKind::Daily;
  trigger.Interval = 2;
  trigger.BeginDate = 2029y / December / 30;
  trigger.StartTime = hours{8} + minutes{30};
  task.Triggers.push_back(trigger);
  return task;
}

TEST_P(TaskSchedulerTest, ATaskGoesThroughCreateEditRunDisableAndDelete) {
  const ScheduledTask task = DailyTask("Price list / nightly");
  scheduler_->Create(task);
  EXPECT_EQ(scheduler_->List(), std::vector<std::string>{task.Name});
  // Get must compare equal to what was created, so each backend has to round-trip every field,
  // including a name containing a slash.
  EXPECT_EQ(scheduler_->Get(task.Name), task);
  EXPECT_EQ(ErrorOf([&] { scheduler_->Create(task); }),
            "A task named \"Price list / nightly\" already exists.");

  ScheduledTask edited = task;
  edited.Parameters = "--other";
  edited.Triggers[0].Kind = TriggerKind::Weekly;
  // Weekdays is a bit mask; 2 | 8 selects two days.
  edited.Triggers[0].Weekdays = 2 | 8;
  scheduler_->Update(edited);
  EXPECT_EQ(scheduler_->Get(task.Name), edited);

  // A new task is Ready with no LastRun until RunNow has been called.
  EXPECT_EQ(scheduler_->RunInfo(task.Name).Status, TaskStatus::Ready);
  EXPECT_FALSE(scheduler_->RunInfo(task.Name).LastRun);
  scheduler_->RunNow(task.Name);
  EXPECT_TRUE(scheduler_->RunInfo(task.Name).LastRun);

  // Disabling clears the Enabled flag, reports Disabled and drops NextRun. Enabling again returns
  // the task to Ready.
  scheduler_->SetEnabled(task.Name, false);
  EXPECT_FALSE(scheduler_->Get(task.Name)->Has(TaskFlag::Enabled));
  EXPECT_EQ(scheduler_->RunInfo(task.Name).Status, TaskStatus::Disabled);
  EXPECT_FALSE(scheduler_->RunInfo(task.Name).NextRun);
  scheduler_->SetEnabled(task.Name, true);
  EXPECT_EQ(scheduler_->RunInfo(task.Name).Status, TaskStatus::Ready);

  scheduler_->Delete(task.Name);
  EXPECT_TRUE(scheduler_->List().empty());
  EXPECT_FALSE(scheduler_->Get(task.Name));
  EXPECT_EQ(ErrorOf([&] { scheduler_->RunNow(task.Name); }),
            "There is no task named \"Price list / nightly\".");
}

TEST_P(TaskSchedulerTest, TheNextRunOfAnIntervalTaskFallsOnItsOwnDays) {
  // Every second day from 30 December 2029: the first run on or after 1 January 2030 (the fake
  // systemd's next elapse) is 1 January, the next 3 January.
  scheduler_->Create(DailyTask("every other day"));
  const auto next = scheduler_->RunInfo("every other day").NextRun;
  ASSERT_TRUE(next);
  const year_month_day day(floor<days>(*next));
  // Runs fall on 30 December, then 1, 3, 5 January and so on, so the next run on or after 1
  // January must be an odd day of the month.
  EXPECT_EQ(static_cast<unsigned>(day.day()) % 2, 1U);
  // The time of day must still be the trigger's 08:30 start.
  EXPECT_EQ(*next - floor<days>(*next), hours{8} + minutes{30});
}

TEST_P(TaskSchedulerTest, TasksAreListedByNameAndKeptApart) {
  // These names differ only in characters a backend could escape or fold: '-', ' ', '.', and a
  // literal backslash sequence.
  for (const char* name : {"b-task", "a task", "b.task", "b\\x2dtask"})
    scheduler_->Create(DailyTask(name));
  // Listed in byte order: 'a' sorts first, then '-' (0x2D) < '.' (0x2E) < '\\' (0x5C) after "b".
  EXPECT_EQ(scheduler_->List(),
            (std::vector<std::string>{"a task", "b-task", "b.task", "b\\x2dtask"}));
  // The literal backslash name must come back as written, not unescaped into "b-task".
  EXPECT_EQ(scheduler_->Get("b\\x2dtask")->Name, "b\\x2dtask");
}

std::unique_ptr<TaskScheduler> MakeFileScheduler(const std::string& folder) {
  // The clock stands at 1 January 2030, the day the fake systemd names as the next elapse.
  return std::make_unique<FileScheduler>(
      folder + "/tasks", [] { return local_seconds(local_days(2030y / January / 1)); });
}

std::unique_ptr<TaskScheduler> MakeSystemdScheduler(const std::string& folder) {
  // The runner lambda holds the fake through a shared_ptr, so the fake lives as long as the
  // scheduler keeps its copy of the runner.
  auto fake = std::make_shared<FakeSystemctl>();
  return std::make_unique<SystemdScheduler>(
      folder + "/systemd/user",
      [fake](const std::vector<std::string>& words) { return (*fake)(words); }, "ann");
}

// The generator names each instance by its backend, giving .../File and .../Systemd.
INSTANTIATE_TEST_SUITE_P(Backends, TaskSchedulerTest,
                         ::testing::Values(Backend{"File", MakeFileScheduler},
                                           Backend{"Systemd", MakeSystemdScheduler}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vellutab
