/*
 * Holds the fixed option lists of the task dialogs as constexpr arrays handed out as spans, and
 * converts between a choice's text and the ISO 8601 duration a task stores. ChoiceOfDuration finds
 * a stored duration again by converting each listed choice and comparing strings.
 */
#include "automation/task_choices.h"

#include <array>

namespace vellutab {
namespace {

// Listed in display order, so a box position indexes this array.
constexpr std::array<TriggerChoice, 11> kTriggerChoices = {{
    {"One time only", TriggerKind::Once},
    {"Daily", TriggerKind::Daily},
    {"Weekly", TriggerKind::Weekly},
    {"Monthly", TriggerKind::MonthlyOnDates},
    {"Wen my computer starts", TriggerKind::AtStartUp},
    {"When I log on", TriggerKind::AtLogOn},
    {"Wnen Idle", TriggerKind::OnIdle},
    {"On connection to user session", TriggerKind::OnSessionConnect},
    {"On disconnect from user session", TriggerKind::OnSessionDisconnect},
    {"On workstation lock", TriggerKind::OnWorkstationLock},
    {"On workstation unlock", TriggerKind::OnWorkstationUnlock},
}};

// Every text keeps the "number, blank, unit" shape that DurationOfChoice parses; "0 minutes" gives
// "PT0M".
constexpr std::array<std::string_view, 6> kIdleDurations = {
    "1 minute", "5 minutes", "10 minutes", "15 minutes", "30 minutes", "1 hour"};
constexpr std::array<std::string_view, 8> kIdleWaits = {"0 minutes",  "1 minute",   "5 minutes",
                                                        "10 minutes", "15 minutes", "30 minutes",
                                                        "1 hour",     "2 hours"};
constexpr std::array<std::string_view, 7> kTimeLimits = {
    "1 hour", "2 hours", "4 hours", "8 hours", "12 hours", "1 day", "3 days"};
// "Immediately" has no blank, so its stored value is the text itself.
constexpr std::array<std::string_view, 5> kDeleteAfter = {"Immediately", "30 days", "90 days",
                                                          "180 days", "365 days"};

}  // namespace

std::span<const TriggerChoice> TriggerChoices() {
  return kTriggerChoices;
}

std::string TaskParameters(std::string_view application, std::string_view entered,
                           std::string_view task_name, std::string_view own_program) {
  std::string parameters(entered);
  // Equality is exact. Example: empty entered parameters and task "Backup" give " Backup",
  // starting with the blank.
  if (application == own_program) (parameters += ' ') += task_name;
  return parameters;
}

std::span<const std::string_view> IdleDurationChoices() {
  return kIdleDurations;
}

std::span<const std::string_view> IdleWaitChoices() {
  return kIdleWaits;
}

std::span<const std::string_view> TimeLimitChoices() {
  return kTimeLimits;
}

std::span<const std::string_view> DeleteAfterChoices() {
  return kDeleteAfter;
}

std::string DurationOfChoice(std::string_view choice) {
  const std::size_t blank = choice.find(' ');
  if (blank == std::string_view::npos) return std::string(choice);
  const std::string number(choice.substr(0, blank));
  // A choice ending in its blank ("5 ") has no letter after it and falls through to minutes.
  const char unit = blank + 1 < choice.size() ? choice[blank + 1] : ' ';
  // Trace: "90 days" has its blank at 2, number "90", letter 'd', giving "P90D"; "2 hours" gives
  // "PT2H".
  if (unit == 'd') return "P" + number + "D";
  if (unit == 'h') return "PT" + number + "H";
  return "PT" + number + "M";
}

std::optional<std::size_t> ChoiceOfDuration(std::span<const std::string_view> choices,
                                            std::string_view duration) {
  // Returns the first match; the comparison is textual, so "PT60M" matches no choice even though
  // "1 hour" means the same time.
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (DurationOfChoice(choices[i]) == duration) return i;
  }
  return std::nullopt;
}

}  // namespace vellutab
