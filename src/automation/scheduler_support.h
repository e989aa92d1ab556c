#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/scheduled_task.h"

// What the systemd user timers behind scheduled tasks cannot do, so that the dialogs can show those
// choices disabled with the reason instead of dropping them.
namespace vellutab {

enum class TaskActionKind { StartProgram, SendEmail, DisplayMessage };

// "Start a programm", "Send E-mail", "Display message".
std::string_view ActionKindText(TaskActionKind kind);

// A one-line reason when the kind, flag or action cannot be honoured; nothing when it can.
std::optional<std::string> WhyUnsupported(TriggerKind kind);
std::optional<std::string> WhyUnsupported(TaskFlag flag);
std::optional<std::string> WhyUnsupported(TaskActionKind kind);

// The lines UnsupportedParts gives for the task's account, run level and delete-after delay, which
// the dialogs also show beside the controls that would set them.
inline constexpr std::string_view kAccountUnsupported =
    "Account: a task runs as the user who created it; another account needs root.";
inline constexpr std::string_view kHighestPrivilegesUnsupported =
    "Run with highest privileges: a user's task cannot gain privileges.";
inline constexpr std::string_view kDeleteAfterUnsupported =
    "Delete after: systemd does not delete a task that will not run again.";
// Why no dialog takes a password: none is ever stored.
inline constexpr std::string_view kPasswordUnsupported =
    "Password: none is stored; a task runs as the user who created it.";

// Every part of the task that cannot be honoured, one line each ("<what>: <reason>"), for a task
// owned by `current_user`; empty when all can.
std::vector<std::string> UnsupportedParts(const ScheduledTask& task, std::string_view current_user);

}  // namespace vellutab
