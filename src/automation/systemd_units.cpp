#include "automation/systemd_units.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "automation/calendar_expression.h"
#include "automation/command_words.h"
#include "automation/iso_duration.h"
#include "automation/systemd_quote.h"
#include "automation/task_record.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace vellutab {
namespace {

// Seconds of a duration setting; nothing when it is empty or zero (which means "no limit").
std::optional<long long> DurationSeconds(const std::string& text, std::string_view what) {
  if (text.empty()) return std::nullopt;
  const auto duration = ParseIsoDuration(text);
  if (!duration) throw Error("\"" + text + "\" is not a duration (" + std::string(what) + ").");
  if (duration->count() == 0) return std::nullopt;
  return duration->count();
}

int RestartCount(const std::string& text) {
  if (text.empty()) return 0;
  int count = 0;
  const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || ptr != text.data() + text.size() || count < 0)
    throw Error("\"" + text + "\" is not a restart count.");
  return count;
}

std::vector<std::string> ProgramWords(const ScheduledTask& task) {
  std::optional<std::vector<std::string>> arguments = SplitCommandWords(task.Parameters);
  if (!arguments) throw Error("The parameters leave a quote open: " + task.Parameters);
  std::string program = task.Application;
  // systemd wants a full path or a bare name; a path relative to the working folder is made full.
  if (!program.empty() && program.front() != '/' && program.find('/') != std::string::npos &&
      !task.WorkingDirectory.empty())
    program = task.WorkingDirectory + "/" + program;
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments->begin(), arguments->end());
  return words;
}

std::string ServiceText(const ScheduledTask& task, const TaskTrigger* timed, bool with_session) {
  std::string unit =
      "# A scheduled task of Vellutab; the program rewrites this file when the task is edited.\n"
      "[Unit]\nDescription=" +
      SystemdPlainValue(task.Name) + "\n" + TaskRecordLines(task, kTaskKeyPrefix);
  if (!task.Has(TaskFlag::AllowRunOnDemand)) unit += "RefuseManualStart=yes\n";
  if (task.Has(TaskFlag::StartOnAcPower)) unit += "ConditionACPower=true\n";
  const auto runtime = DurationSeconds(task.ExecutionTimeLimit, "execution time limit");
  const auto restart = DurationSeconds(task.RestartInterval, "restart interval");
  const int restarts = RestartCount(task.RestartCount);
  if (restart) {
    // The start limit allows the first run and its restarts inside a window that they fill, so it
    // ends the restarts without keeping the next scheduled run from starting.
    const long long window = (restarts + 1) * (*restart + runtime.value_or(0)) + 1;
    unit += "StartLimitIntervalSec=" + std::to_string(window) + "\n";
    unit += "StartLimitBurst=" + std::to_string(restarts + 1) + "\n";
  }
  unit += "\n[Service]\nType=exec\n";
  if (timed != nullptr) {
    if (const auto guard = CalendarGuard(*timed))
      unit += "ExecCondition=" + SystemdCommandLine(*guard) + "\n";
  }
  unit += "ExecStart=" + SystemdCommandLine(ProgramWords(task)) + "\n";
  if (!task.WorkingDirectory.empty()) {
    if (task.WorkingDirectory.front() != '/')
      throw Error("The working folder must be a full path: " + task.WorkingDirectory);
    unit += "WorkingDirectory=" + SystemdPlainValue(task.WorkingDirectory) + "\n";
  }
  if (runtime) unit += "RuntimeMaxSec=" + std::to_string(*runtime) + "\n";
  if (restart) unit += "Restart=on-failure\nRestartSec=" + std::to_string(*restart) + "\n";
  if (with_session) unit += "\n[Install]\nWantedBy=default.target\n";
  return unit;
}

std::string TimerText(const ScheduledTask& task, const TaskTrigger& trigger) {
  std::string unit = "[Unit]\nDescription=Schedule of " + SystemdPlainValue(task.Name) +
                     "\n\n[Timer]\nOnCalendar=" + *CalendarExpression(trigger) +
                     "\nAccuracySec=1s\n";
  if (task.Has(TaskFlag::StartWhenAvailable)) unit += "Persistent=true\n";
  if (task.Has(TaskFlag::WakeToRun)) unit += "WakeSystem=true\n";
  return unit + "\n[Install]\nWantedBy=timers.target\n";
}

}  // namespace

std::string UserUnitFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string base =
      config != nullptr && *config == '/' ? std::string(config) : paths::HomeDir() + "/.config";
  return base + "/systemd/user";
}

TaskUnits UnitsOfTask(const ScheduledTask& task) {
  // A user's units start with the user's service manager: at log-on, or at boot for a user with
  // lingering on (loginctl enable-linger), so start-up and log-on both mean the default target.
  const TaskTrigger* timed = nullptr;
  TaskUnits units;
  for (const TaskTrigger& trigger : task.Triggers) {
    if (IsTimeKind(trigger.Kind) && timed == nullptr) timed = &trigger;
    if (trigger.Kind == TriggerKind::AtStartUp || trigger.Kind == TriggerKind::AtLogOn)
      units.StartsWithSession = true;
  }
  units.Service = ServiceText(task, timed, units.StartsWithSession);
  if (timed != nullptr) units.Timer = TimerText(task, *timed);
  return units;
}

}  // namespace vellutab
