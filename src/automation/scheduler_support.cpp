/*
 * Tells which parts of a task the systemd backend cannot carry out, per trigger kind, flag and
 * action. UnsupportedParts collects these into lines for a whole task. Each reason comes from a
 * WhyUnsupported overload or a header constant, prefixed with the caption of the trigger kind or
 * flag it concerns.
 */
#include "automation/scheduler_support.h"

namespace vellutab {
namespace {

// The choices of the new-task wizard that give each kind.
constexpr std::string_view kTriggerKindTexts[] = {"One time only",
                                                  "Daily",
                                                  "Weekly",
                                                  "Monthly",
                                                  "Monthly",
                                                  "Wen my computer starts",
                                                  "When I log on",
                                                  "Wnen Idle",
                                                  "On connection to user session",
                                                  "On disconnect from user session",
                                                  "On workstation lock",
                                                  "On workstation unlock"};

}  // namespace

std::string_view ActionKindText(TaskActionKind kind) {
  switch (kind) {
    case TaskActionKind::SendEmail:
      return "Send E-mail";
    case TaskActionKind::DisplayMessage:
      return "Display message";
    default:
      // Every kind other than the two above, StartProgram included, gets the program caption.
      return "Start a programm";
  }
}

std::optional<std::string> WhyUnsupported(TriggerKind kind) {
  switch (kind) {
    case TriggerKind::OnIdle:
      return "systemd cannot start a task when the computer becomes idle.";
    case TriggerKind::OnSessionConnect:
    case TriggerKind::OnSessionDisconnect:
      return "systemd cannot start a task when a session is connected or disconnected.";
    case TriggerKind::OnWorkstationLock:
    case TriggerKind::OnWorkstationUnlock:
      return "systemd cannot start a task when the screen is locked or unlocked.";
    default:
      // Once, the daily, weekly and monthly kinds, AtStartUp and AtLogOn all pass.
      return std::nullopt;
  }
}

std::optional<std::string> WhyUnsupported(TaskFlag flag) {
  switch (flag) {
    case TaskFlag::StopOnBattery:
      return "systemd cannot stop a running task when the computer switches to battery power.";
    case TaskFlag::StartWhenIdle:
    case TaskFlag::StopOnIdleEnd:
    case TaskFlag::RestartOnIdleResume:
      return "systemd does not watch whether the computer is idle.";
    case TaskFlag::StartWhenNetworkAvailable:
      return "A user timer cannot wait for a network connection.";
    default:
      return std::nullopt;
  }
}

std::optional<std::string> WhyUnsupported(TaskActionKind kind) {
  if (kind == TaskActionKind::StartProgram) return std::nullopt;
  return "A scheduled task can only start a program.";
}

std::vector<std::string> UnsupportedParts(const ScheduledTask& task,
                                          std::string_view current_user) {
  std::vector<std::string> parts;
  int time_triggers = 0;
  for (const TaskTrigger& trigger : task.Triggers) {
    // Indexed by the kind's value, so the caption table must list one entry per TriggerKind in
    // order; both monthly kinds read "Monthly".
    const std::string_view what = kTriggerKindTexts[static_cast<int>(trigger.Kind)];
    if (const auto reason = WhyUnsupported(trigger.Kind)) {
      parts.push_back(std::string(what) + ": " + *reason);
      // An unsupported kind gives one line and skips the user and schedule checks.
      continue;
    }
    // A user name other than the current user is flagged; an empty one means any user and passes.
    if (!trigger.UserName.empty() && trigger.UserName != current_user)
      parts.push_back(std::string(what) + ": only the logon of the task's own user starts it.");
    if (IsTimeKind(trigger.Kind)) ++time_triggers;
  }
  // Only a second calendar trigger is reported, and just once however many there are; event
  // triggers never count.
  if (time_triggers > 1)
    parts.push_back("Schedule: a task can have only one schedule by date and time.");
  // Flags are checked by bit, and only set ones can yield a line; an unsupported flag that is off
  // gives none.
  for (int i = 0; i < kTaskFlagCount; ++i) {
    const auto flag = static_cast<TaskFlag>(i);
    if (!task.Has(flag)) continue;
    if (const auto reason = WhyUnsupported(flag))
      parts.push_back(std::string(FlagText(flag)) + ": " + *reason);
  }
  // An empty account means the scheduler's owner, so only a different name is reported.
  if (!task.AccountName.empty() && task.AccountName != current_user)
    parts.emplace_back(kAccountUnsupported);
  if (task.HighestPrivileges) parts.emplace_back(kHighestPrivilegesUnsupported);
  if (!task.DeleteAfterDelay.empty()) parts.emplace_back(kDeleteAfterUnsupported);
  return parts;
}

}  // namespace vellutab
