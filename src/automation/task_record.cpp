/*
 * Writes a ScheduledTask as "prefix + key = value" lines and reads it back from any text that
 * carries those lines among others. Text fields are percent-encoded so a value never holds a
 * blank, newline or control character that would break its line. Each trigger is one
 * blank-separated line of numbers and names with only its user name encoded. Reading ignores lines
 * without the prefix or an "=", and turns any undecodable value, malformed trigger or missing name
 * into one "damaged" Error.
 */
#include "automation/task_record.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

#include "platform/error.h"

namespace vellutab {
namespace {

// Indexed by the TriggerKind value in both directions, so its order has to follow the enum's.
constexpr std::array<std::string_view, 12> kKindNames = {"once",
                                                         "daily",
                                                         "weekly",
                                                         "monthly-dates",
                                                         "monthly-weekday",
                                                         "start-up",
                                                         "log-on",
                                                         "idle",
                                                         "session-connect",
                                                         "session-disconnect",
                                                         "workstation-lock",
                                                         "workstation-unlock"};

std::string Encoded(std::string_view value) {
  std::string out;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // "%" must be encoded too so decoding stays unambiguous; bytes from 0x80 up pass through.
    // Example: "a b" becomes "a%20b".
    if (byte < 0x21 || byte == 0x7F || c == '%' || c == '\\') {
      std::array<char, 4> hex{};
      std::snprintf(hex.data(), hex.size(), "%%%02X", static_cast<unsigned>(byte));
      out += hex.data();
      continue;
    }
    out += c;
  }
  return out;
}

// The decoded value; nothing for a broken "%XX".
std::optional<std::string> Decoded(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    // Exactly two hex digits, either case, must follow "%"; "%2" at the end or "%G1" gives
    // nothing.
    unsigned byte = 0;
    if (i + 2 >= value.size() ||
        std::from_chars(value.data() + i + 1, value.data() + i + 3, byte, 16).ptr !=
            value.data() + i + 3)
      return std::nullopt;
    out += static_cast<char>(byte);
    i += 2;
  }
  return out;
}

std::string TriggerText(const TaskTrigger& t) {
  const std::chrono::hh_mm_ss hms(t.StartTime);
  std::array<char, 160> text{};
  // The text ends with a blank so the encoded user name, which holds no blank, is always the last
  // token.
  std::snprintf(text.data(), text.size(), "%s %04d-%02u-%02u %02d:%02d:%02d %d %u %u %u %d %d ",
                kKindNames.at(static_cast<std::size_t>(t.Kind)).data(),
                static_cast<int>(t.BeginDate.year()), static_cast<unsigned>(t.BeginDate.month()),
                static_cast<unsigned>(t.BeginDate.day()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
                t.Interval, t.Weekdays, t.Days, t.Months, t.WhichWeek, t.RemoteConnection ? 1 : 0);
  return text.data() + Encoded(t.UserName);
}

std::optional<TaskTrigger> TriggerOfText(const std::string& text) {
  std::array<char, 32> kind{};
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int remote = 0;
  int consumed = 0;
  TaskTrigger t;
  // All thirteen conversions must succeed; "%n" is not counted and records the position after the
  // trailing blanks, so an empty user name decodes to "".
  if (std::sscanf(text.c_str(), "%31s %d-%u-%u %d:%d:%d %d %u %u %u %d %d %n", kind.data(), &year,
                  &month, &day, &hour, &minute, &second, &t.Interval, &t.Weekdays, &t.Days,
                  &t.Months, &t.WhichWeek, &remote, &consumed) != 13)
    return std::nullopt;
  std::size_t k = 0;
  while (k < kKindNames.size() && kKindNames[k] != kind.data())
    ++k;
  // An unknown kind name makes the whole trigger invalid.
  if (k == kKindNames.size()) return std::nullopt;
  t.Kind = static_cast<TriggerKind>(k);
  t.BeginDate = std::chrono::year_month_day(std::chrono::year{year}, std::chrono::month{month},
                                            std::chrono::day{day});
  t.StartTime =
      std::chrono::hours{hour} + std::chrono::minutes{minute} + std::chrono::seconds{second};
  t.RemoteConnection = remote != 0;
  auto user = Decoded(std::string_view(text).substr(static_cast<std::size_t>(consumed)));
  if (!user) return std::nullopt;
  t.UserName = std::move(*user);
  return t;
}

// The task's text properties with their keys, in writing order.
std::array<std::pair<std::string_view, std::string ScheduledTask::*>, 13> TextFields() {
  // Writing and reading share this table through member pointers, so a field added here is both
  // stored and restored.
  return {{{"Name", &ScheduledTask::Name},
           {"Application", &ScheduledTask::Application},
           {"Parameters", &ScheduledTask::Parameters},
           {"WorkingDirectory", &ScheduledTask::WorkingDirectory},
           {"Comment", &ScheduledTask::Comment},
           {"Creator", &ScheduledTask::Creator},
           {"AccountName", &ScheduledTask::AccountName},
           {"ExecutionTimeLimit", &ScheduledTask::ExecutionTimeLimit},
           {"RestartInterval", &ScheduledTask::RestartInterval},
           {"RestartCount", &ScheduledTask::RestartCount},
           {"DeleteAfterDelay", &ScheduledTask::DeleteAfterDelay},
           {"IdleDuration", &ScheduledTask::IdleDuration},
           {"IdleWait", &ScheduledTask::IdleWait}}};
}

}  // namespace

// Order: text fields, HighestPrivileges, Flags, then one Trigger line per trigger in list order.
std::string TaskRecordLines(const ScheduledTask& task, std::string_view key_prefix) {
  std::string lines;
  const auto add = [&](std::string_view key, const std::string& value) {
    lines.append(key_prefix).append(key).append("=").append(value).append("\n");
  };
  for (const auto& [key, member] : TextFields())
    add(key, Encoded(task.*member));
  add("HighestPrivileges", task.HighestPrivileges ? "1" : "0");
  add("Flags", std::to_string(task.Flags));
  for (const TaskTrigger& trigger : task.Triggers)
    add("Trigger", TriggerText(trigger));
  return lines;
}

ScheduledTask TaskOfRecordLines(std::string_view text, std::string_view key_prefix,
                                const std::string& origin) {
  // Built once and copied by every throw below, so each failure gives the same message.
  const Error damaged("The stored task \"" + origin + "\" is damaged.");
  ScheduledTask task;
  // Zeroed so a record without a Flags line reads as no flags.
  task.Flags = 0;
  bool named = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still read.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Other lines of the unit file, such as Description= or ExecStart=, are skipped here.
    if (!line.starts_with(key_prefix)) continue;
    line.remove_prefix(key_prefix.size());
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    const std::string_view raw = line.substr(equals + 1);
    if (key == "Trigger") {
      // A trigger's fields are numbers and names apart from its user name, encoded on its own.
      std::optional<TaskTrigger> trigger = TriggerOfText(std::string(raw));
      if (!trigger) throw damaged;
      task.Triggers.push_back(std::move(*trigger));
      continue;
    }
    // HighestPrivileges and Flags are decoded too; their values hold nothing encoded, so they come
    // back as written.
    const std::optional<std::string> value = Decoded(raw);
    if (!value) throw damaged;
    bool known = false;
    for (const auto& [field_key, member] : TextFields()) {
      if (key != field_key) continue;
      // A key repeated later overwrites the earlier value; keys matching no field and not handled
      // below are ignored.
      task.*member = *value;
      known = true;
    }
    named = named || key == "Name";
    if (known) continue;
    if (key == "HighestPrivileges") {
      task.HighestPrivileges = *value == "1";
    } else if (key == "Flags") {
      const auto [ptr, error] =
          std::from_chars(value->data(), value->data() + value->size(), task.Flags);
      // An empty or partly numeric value such as "12x" counts as damage.
      if (error != std::errc() || ptr != value->data() + value->size()) throw damaged;
    }
  }
  // A Name line must be present and must not decode to an empty name.
  if (!named || task.Name.empty()) throw damaged;
  return task;
}

}  // namespace vellutab
