#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "automation/scheduled_task.h"

// The fixed choices of the new-task wizard and the task properties dialog, and how a choice turns
// into what the task stores.
namespace vellutab {

// The file filter of both windows' browse button for the program a task runs.
inline constexpr std::string_view kApplicationFilter =
    "Applications (*.exe)|*.exe|All Files (*.*)|*.*";

// An entry of the wizard's "Perform this task:" box and the kind of trigger it gives ("Monthly"
// gives monthly on dates; the details page turns it into monthly on a weekday).
struct TriggerChoice {
  std::string_view Text;
  TriggerKind Kind;
};
// All eleven, in the order the box lists them.
std::span<const TriggerChoice> TriggerChoices();

// The parameters a task stores for the entered ones: when the application is exactly
// `own_program` (this program's executable), the entered parameters, one blank and the task name,
// so the run knows which task started it; for any other program the entered parameters.
std::string TaskParameters(std::string_view application, std::string_view entered,
                           std::string_view task_name, std::string_view own_program);

// The choices of the settings' duration boxes. The restart, time-limit and delete-after boxes list
// an empty entry before these, which stands for "not set".
std::span<const std::string_view> IdleDurationChoices();  // "1 minute" ... "1 hour"
std::span<const std::string_view> IdleWaitChoices();      // "0 minutes" ... "2 hours"
std::span<const std::string_view> TimeLimitChoices();     // "1 hour" ... "3 days"
std::span<const std::string_view> DeleteAfterChoices();   // "Immediately" ... "365 days"

// A choice text as an ISO 8601 duration: the number before the first blank, then by the first
// letter after it "d" days ("P90D"), "h" hours ("PT12H"), anything else minutes ("PT1M"). A text
// without a blank ("Immediately", an empty one, a duration already) is returned unchanged.
std::string DurationOfChoice(std::string_view choice);

// The position of the choice whose duration is `duration`; nothing when none is.
std::optional<std::size_t> ChoiceOfDuration(std::span<const std::string_view> choices,
                                            std::string_view duration);

}  // namespace vellutab
