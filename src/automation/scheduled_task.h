#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A task of the task scheduler as the program sees it, independent of the backend that runs it.
namespace vellutab {

enum class TriggerKind {
  Once,
  Daily,
  Weekly,
  MonthlyOnDates,
  MonthlyOnWeekday,
  AtStartUp,
  AtLogOn,
  OnIdle,
  OnSessionConnect,
  OnSessionDisconnect,
  OnWorkstationLock,
  OnWorkstationUnlock,
};

// True for the kinds that run on a calendar (once, daily, weekly, both monthly kinds).
bool IsTimeKind(TriggerKind kind);

// Weekday bits: Sunday 1, Monday 2, ... Saturday 64. Month bits: January 1 ... December 2048. Day
// bits: day n = bit n-1.
inline constexpr int kLastWeek = 5;  // WhichWeek of "Last"

// When a task runs. StartTime is the time of day; fields a kind does not use are ignored.
struct TaskTrigger {
  TriggerKind Kind = TriggerKind::Once;
  std::chrono::seconds StartTime{0};
  std::chrono::year_month_day BeginDate{std::chrono::year{2000}, std::chrono::January,
                                        std::chrono::day{1}};
  int Interval = 1;  // days (daily, 1 to 255) or weeks (weekly, 1 to 52)
  std::uint32_t Weekdays = 0;
  std::uint32_t Days = 0;
  std::uint32_t Months = 0;
  int WhichWeek = 1;             // 1 "First" ... 5 "Last"
  std::string UserName;          // event kinds; empty: any user
  bool RemoteConnection = true;  // session connect and disconnect: remote, else local

  bool operator==(const TaskTrigger&) const = default;
};

// The settings flags; a task's Flags hold bit i for the flag of value i.
enum class TaskFlag {
  AllowRunOnDemand = 0,
  ForceStop,
  StartOnAcPower,
  StopOnBattery,
  Enabled,
  Hidden,
  StartWhenIdle,
  StopOnIdleEnd,
  RestartOnIdleResume,
  StartWhenNetworkAvailable,
  StartWhenAvailable,
  WakeToRun,
  StartOnlyWhenLoggedOn,
};
inline constexpr int kTaskFlagCount = 13;

// The flag's caption in the settings.
std::string_view FlagText(TaskFlag flag);

constexpr std::uint32_t FlagBit(TaskFlag flag) {
  return 1U << static_cast<int>(flag);
}

struct ScheduledTask {
  bool Has(TaskFlag flag) const { return (Flags & FlagBit(flag)) != 0; }
  void Set(TaskFlag flag, bool on) { Flags = on ? Flags | FlagBit(flag) : Flags & ~FlagBit(flag); }
  bool operator==(const ScheduledTask&) const = default;

  std::string Name;  // the key
  std::string Application;
  std::string Parameters;  // one text; split into words like a shell does, without expansions
  std::string WorkingDirectory;
  std::string Comment;
  std::string Creator;
  std::string AccountName;  // empty: the user who owns the scheduler; passwords are never kept
  bool HighestPrivileges = false;
  std::uint32_t Flags = FlagBit(TaskFlag::AllowRunOnDemand) | FlagBit(TaskFlag::ForceStop) |
                        FlagBit(TaskFlag::Enabled);
  // ISO 8601 durations ("PT12H", "P90D"); empty when not set. RestartCount is a number.
  std::string ExecutionTimeLimit;
  std::string RestartInterval;
  std::string RestartCount;
  std::string DeleteAfterDelay;
  std::string IdleDuration;
  std::string IdleWait;
  std::vector<TaskTrigger> Triggers;
};

enum class TaskStatus {
  Ready,
  Running,
  Disabled,
  HasNotRun,
  NoMoreRuns,
  NotScheduled,
  Terminated,
  NoValidTriggers,
  Unknown,
  Queued,
};

// "Ready", "Running", ... as the task list shows them.
std::string_view StatusText(TaskStatus status);

// What the scheduler knows about a task's runs; times are local.
struct TaskRunInfo {
  TaskStatus Status = TaskStatus::Unknown;
  std::optional<std::chrono::local_seconds> NextRun;
  std::optional<std::chrono::local_seconds> LastRun;
  std::optional<int> LastResult;  // exit code of the last run

  bool operator==(const TaskRunInfo&) const = default;
};

}  // namespace vellutab
