// What the systemd backend writes and asks: quoting of programs and arguments, the unit settings,
// the systemctl calls, what it refuses, and the status it reads back.
#include "automation/systemd_units.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "automation/command_words.h"
#include "automation/iso_duration.h"
#include "automation/scheduler_support.h"
#include "automation/systemd_quote.h"
#include "automation/systemd_scheduler.h"
#include "automation/task_record.h"
#include "automation/unit_name.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using namespace std::chrono;
using testing::ErrorOf;

// Each word is put in double quotes after a leading ':', which tells systemd not to substitute
// environment variables, so $HOME and ${X} arrive literally; '%' is doubled to "%%" because
// systemd reads % as a specifier, and quotes, backslashes and control characters get backslash
// escapes.
TEST(SystemdQuoteTest, HostileProgramsAndArgumentsReachTheProgramUnchanged) {
  struct Case {
    std::vector<std::string> words;
    const char* line;
  } cases[] = {
      {{"/opt/my tools/run"}, R"(:"/opt/my tools/run")"},
      {{"/bin/echo", "a b", "$HOME", "${X}", "100%", "`id`"},
       R"(:"/bin/echo" "a b" "$HOME" "${X}" "100%%" "`id`")"},
      {{"/bin/echo", "say \"hi\"", "it's", "back\\slash", ";", ""},
       R"(:"/bin/echo" "say \"hi\"" "it's" "back\\slash" ";" "")"},
      {{"/bin/echo", "line\nbreak\ttab\x01"}, R"(:"/bin/echo" "line\nbreak\ttab\x01")"},
      {{"/opt/it's \"odd\"\\run", "x"},
       R"(:/bin/sh -c "exec \"$0\" \"$@\"" "/opt/it's \"odd\"\\run" "x")"},
      {{"vellutab", "--help"}, R"(:"vellutab" "--help")"},
  };
  // A program path that holds a quote or a backslash is handed to /bin/sh -c as $0 and run with
  // exec, so the path travels as an argument and is not parsed as a command; a relative program or
  // one with a control character is refused.
  for (const Case& c : cases)
    EXPECT_EQ(SystemdCommandLine(c.words), c.line);
  EXPECT_EQ(ErrorOf([] { SystemdCommandLine({"bin/run"}); }),
            "The program must be given with its full path: bin/run");
  EXPECT_EQ(ErrorOf([] { SystemdCommandLine({"/bin/a\nb"}); }),
            "The program's path holds a control character.");
}

// Blanks and tabs split words; inside double quotes \" and \$ lose their backslash while \n keeps
// it, single quotes keep everything literal, adjacent quoted parts join ('it''s' gives its), and a
// backslash outside quotes escapes a blank; an unclosed quote or a trailing backslash gives
// nullopt.
TEST(SystemdQuoteTest, ParametersSplitLikeAShellWithoutExpanding) {
  struct Case {
    const char* text;
    std::optional<std::vector<std::string>> words;
  } cases[] = {
      {"  a  b\tc ", std::vector<std::string>{"a", "b", "c"}},
      {R"(session="/my dir/x.xlf" 'it''s' a\ b)",
       std::vector<std::string>{"session=/my dir/x.xlf", "its", "a b"}},
      {R"("a \"q\" \$x \n" '$HOME' "")", std::vector<std::string>{R"(a "q" $x \n)", "$HOME", ""}},
      {"\"open", std::nullopt},
      {"'open", std::nullopt},
      {"end\\", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitCommandWords(c.text), c.words) << c.text;
}

// Every unit name keeps to letters, digits, underscore, dot, dash, backslash and colon, and
// reading it back yields the task name even with blanks, slashes, non-ASCII letters, a leading
// dash, ".." or %.
TEST(SystemdQuoteTest, UnitNamesAreSafeAndReadBackAsTheTaskName) {
  for (const std::string name : {"Nightly", "a b/c-d", "ä.ö", "x\\x41", "-dash", "..", "%n$"}) {
    const std::string unit = UnitNameOfTask(name);
    EXPECT_EQ(unit.find_first_not_of(
                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-\\:"),
              std::string::npos)
        << unit;
    EXPECT_EQ(TaskNameOfUnit(unit), name);
  }
  // A blank becomes \x20 after the "vellutab-" prefix; a unit with an escaped plain letter, or one
  // without the prefix, is not read as a task, so only the form UnitNameOfTask writes reads back.
  EXPECT_EQ(UnitNameOfTask("a b"), "vellutab-a\\x20b");
  EXPECT_FALSE(TaskNameOfUnit("vellutab-\\x41"));  // a plain letter is never escaped
  EXPECT_FALSE(TaskNameOfUnit("dbus.service"));
  EXPECT_EQ(ErrorOf([] { UnitNameOfTask(std::string(100, '/')); }), "The task name is too long.");
}

// Durations take days and weeks, then after T hours, minutes and seconds: P1DT2H30M5S is 86400 +
// 7200 + 1800 + 5 = 95405 seconds and P2W is 14 days, 1209600; years, months, a bare P or PT, a
// repeated unit, H before T, plain words and the empty string give nullopt.
TEST(SystemdQuoteTest, DurationsAreReadAsIso8601) {
  const std::pair<const char*, std::optional<long long>> cases[] = {
      {"PT12H", 43200}, {"P90D", 7776000}, {"PT1M", 60},     {"P1DT2H30M5S", 95405},
      {"P2W", 1209600}, {"PT0S", 0},       {"P1Y", {}},      {"P1M", {}},
      {"PT", {}},       {"P", {}},         {"12 hours", {}}, {"PT5H3H", {}},
      {"P1H", {}},      {"", {}}};
  for (const auto& [text, seconds] : cases) {
    const auto parsed = ParseIsoDuration(text);
    EXPECT_EQ(parsed ? std::optional(parsed->count()) : std::nullopt, seconds) << text;
  }
}

// A weekly Monday 06:00 task whose name and folder hold '%' and a blank, with a two-hour limit,
// three restarts ten minutes apart, and the start-when-available and AC-power flags; the tests
// below change one part of it at a time.
ScheduledTask WeeklyTask() {
  ScheduledTask task;
  task.Name = "Weekly 100% load";
  task.Application = "/usr/bin/vellutab";
  task.Parameters = "session=/data/w.xlf";
  task.WorkingDirectory = "/data/50%";
  task.ExecutionTimeLimit = "PT2H";
  task.RestartInterval = "PT10M";
  task.RestartCount = "3";
  task.Set(TaskFlag::StartWhenAvailable, true);
  task.Set(TaskFlag::StartOnAcPower, true);
  TaskTrigger trigger;
  trigger.Kind = TriggerKind::Weekly;
  trigger.Interval = 1;
  trigger.Weekdays = 2;
  trigger.BeginDate = 2027y / January / 4;
  trigger.StartTime = hours{6};
  task.Triggers.push_back(trigger);
  return task;
}

// True only when the line stands whole between two line breaks, so a prefix of a longer line does
// not match.
bool Contains(const std::string& text, const std::string& line) {
  return text.find("\n" + line + "\n") != std::string::npos;
}

// '%' in the description and folder comes out doubled, PT2H and PT10M become 7200 and 600 seconds,
// a restart count of 3 gives StartLimitBurst=4, and the weekday bit 2 becomes "Mon" in OnCalendar.
TEST(SystemdUnitsTest, SettingsBecomeTheirUnitLines) {
  const TaskUnits units = UnitsOfTask(WeeklyTask());
  for (const char* line :
       {"Description=Weekly 100%% load", "ConditionACPower=true", "Type=exec",
        "ExecStart=:\"/usr/bin/vellutab\" \"session=/data/w.xlf\"", "WorkingDirectory=/data/50%%",
        "RuntimeMaxSec=7200", "Restart=on-failure", "RestartSec=600", "StartLimitBurst=4",
        "StartLimitIntervalSec=31201"})
    EXPECT_TRUE(Contains(units.Service, line)) << line << "\n" << units.Service;
  ASSERT_TRUE(units.Timer);
  for (const char* line :
       {"OnCalendar=Mon *-*-* 06:00:00", "Persistent=true", "WantedBy=timers.target"})
    EXPECT_TRUE(Contains(*units.Timer, line)) << line << "\n" << *units.Timer;
  // A timed task gets an ExecCondition run through /bin/sh, the day guard that decides whether the
  // timer's start may go on.
  EXPECT_TRUE(units.Service.find("ExecCondition=:\"/bin/sh\"") != std::string::npos);
  EXPECT_FALSE(units.StartsWithSession);

  // A log-on trigger gets no timer: the service itself is wanted by default.target, so it starts
  // with the user's session, and it has no day guard.
  ScheduledTask logon = WeeklyTask();
  logon.Triggers[0].Kind = TriggerKind::AtLogOn;
  const TaskUnits at_logon = UnitsOfTask(logon);
  EXPECT_FALSE(at_logon.Timer);
  EXPECT_TRUE(at_logon.StartsWithSession);
  EXPECT_TRUE(Contains(at_logon.Service, "WantedBy=default.target"));
  EXPECT_EQ(at_logon.Service.find("ExecCondition="), std::string::npos);
}

// Each change on its own makes UnitsOfTask throw with the given message, while the rest of the
// task stays valid.
TEST(SystemdUnitsTest, WhatCannotBeWrittenIsRefused) {
  const std::pair<std::function<void(ScheduledTask&)>, const char*> cases[] = {
      {[](ScheduledTask& t) { t.ExecutionTimeLimit = "12 hours"; },
       "\"12 hours\" is not a duration (execution time limit)."},
      {[](ScheduledTask& t) { t.RestartCount = "many"; }, "\"many\" is not a restart count."},
      {[](ScheduledTask& t) { t.Parameters = "a 'b"; }, "The parameters leave a quote open: a 'b"},
      {[](ScheduledTask& t) { t.WorkingDirectory = "data"; },
       "The working folder must be a full path: data"},
      {[](ScheduledTask& t) { t.Name = "two\nlines"; },
       "A control character cannot be written to a unit file."},
  };
  for (const auto& [change, message] : cases) {
    ScheduledTask task = WeeklyTask();
    change(task);
    EXPECT_EQ(ErrorOf([&] { UnitsOfTask(task); }), message);
  }
}

// The unchanged weekly task has nothing to report for account "ann"; each single change yields
// exactly one line naming the setting and why systemd cannot honour it.
TEST(SystemdUnitsTest, UnsupportedChoicesAreReportedOneLineEach) {
  EXPECT_TRUE(UnsupportedParts(WeeklyTask(), "ann").empty());
  const std::pair<std::function<void(ScheduledTask&)>, const char*> cases[] = {
      {[](ScheduledTask& t) { t.Triggers[0].Kind = TriggerKind::OnIdle; },
       "Wnen Idle: systemd cannot start a task when the computer becomes idle."},
      {[](ScheduledTask& t) { t.Triggers[0].Kind = TriggerKind::OnWorkstationUnlock; },
       "On workstation unlock: systemd cannot start a task when the screen is locked or unlocked."},
      {[](ScheduledTask& t) { t.Triggers.push_back(t.Triggers[0]); },
       "Schedule: a task can have only one schedule by date and time."},
      {[](ScheduledTask& t) { t.Set(TaskFlag::StopOnBattery, true); },
       "Stop if switches to battery power: systemd cannot stop a running task when the computer "
       "switches to battery power."},
      {[](ScheduledTask& t) { t.AccountName = "bob"; },
       "Account: a task runs as the user who created it; another account needs root."},
      {[](ScheduledTask& t) { t.DeleteAfterDelay = "P90D"; },
       "Delete after: systemd does not delete a task that will not run again."},
  };
  for (const auto& [change, line] : cases) {
    ScheduledTask task = WeeklyTask();
    change(task);
    EXPECT_EQ(UnsupportedParts(task, "ann"), std::vector<std::string>{line});
  }
  // Starting a program is the only action with no reason returned; sending mail is refused with
  // one.
  EXPECT_EQ(WhyUnsupported(TaskActionKind::SendEmail),
            "A scheduled task can only start a program.");
  EXPECT_FALSE(WhyUnsupported(TaskActionKind::StartProgram));
}

// Records each systemctl call as its words joined by blanks, and answers exit code 0 with
// show_output only when the third word is "show", as in "systemctl --user show".
struct Recorder {
  std::vector<std::string> calls;
  std::string show_output;
  CommandRunner Runner() {
    return [this](const std::vector<std::string>& words) {
      std::string line;
      for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
      calls.push_back(line);
      return ProcessResult{0, words[2] == "show" ? show_output : ""};
    };
  }
};

// UserUnitFolder follows XDG_CONFIG_HOME, so units land in systemd/user under the temporary home;
// Create reloads and enables the timer, RunNow starts the service without waiting, and Delete
// disables the timer, removes both files and reloads again.
TEST(SystemdSchedulerTest, WritesUnitsUnderTheConfigFolderAndArmsTheTimer) {
  testing::TempDir home;
  testing::ScopedEnv config("XDG_CONFIG_HOME", home.path());
  Recorder systemctl;
  SystemdScheduler scheduler(UserUnitFolder(), systemctl.Runner(), "ann");
  scheduler.Create(WeeklyTask());
  // The unit's base name is the escaped task name, with each blank as \x20 and '%' as \x25.
  const std::string unit = home.path() + "/systemd/user/vellutab-Weekly\\x20100\\x25\\x20load";
  EXPECT_TRUE(files::FileExists(unit + ".service"));
  EXPECT_TRUE(files::FileExists(unit + ".timer"));
  scheduler.RunNow("Weekly 100% load");
  scheduler.Delete("Weekly 100% load");
  EXPECT_FALSE(files::FileExists(unit + ".service"));
  EXPECT_FALSE(files::FileExists(unit + ".timer"));
  const std::string u = "vellutab-Weekly\\x20100\\x25\\x20load";
  EXPECT_EQ(systemctl.calls, (std::vector<std::string>{
                                 "systemctl --user daemon-reload",
                                 "systemctl --user enable --now " + u + ".timer",
                                 "systemctl --user start --no-block " + u + ".service",
                                 "systemctl --user disable --now " + u + ".timer",
                                 "systemctl --user daemon-reload",
                             }));
}

// A refused Create writes no unit and makes no systemctl call at all.
TEST(SystemdSchedulerTest, RefusesWhatSystemdCannotHonourAndKeepsNoPassword) {
  testing::TempDir home;
  Recorder systemctl;
  SystemdScheduler scheduler(home.path(), systemctl.Runner(), "ann");
  ScheduledTask task = WeeklyTask();
  task.Set(TaskFlag::StartWhenIdle, true);
  EXPECT_EQ(ErrorOf([&] { scheduler.Create(task); }),
            "Start if the computer is idle: systemd does not watch whether the computer is idle.");
  EXPECT_TRUE(scheduler.List().empty());
  EXPECT_TRUE(systemctl.calls.empty());

  // An edit that cannot be honoured leaves the stored task armed and unchanged.
  scheduler.Create(WeeklyTask());
  const std::size_t calls = systemctl.calls.size();
  EXPECT_EQ(ErrorOf([&] { scheduler.Update(task); }),
            "Start if the computer is idle: systemd does not watch whether the computer is idle.");
  EXPECT_EQ(systemctl.calls.size(), calls);
  EXPECT_EQ(scheduler.Get(task.Name), WeeklyTask());
}

// Each case feeds one systemctl show output: ActiveState=active gives Running, a disabled unit
// file Disabled, an empty NextElapseUSecRealtime NoMoreRuns, LoadState=not-found Unknown, and an
// enabled idle timer with a next elapse Ready.
TEST(SystemdSchedulerTest, StatusComesFromSystemctlShow) {
  testing::TempDir home;
  Recorder systemctl;
  SystemdScheduler scheduler(home.path(), systemctl.Runner(), "ann");
  scheduler.Create(WeeklyTask());
  struct Case {
    const char* show;
    TaskStatus status;
    bool has_last_run;
  } cases[] = {
      {"LoadState=loaded\nActiveState=active\nUnitFileState=enabled\n", TaskStatus::Running, false},
      {"LoadState=loaded\nActiveState=inactive\nUnitFileState=disabled\n", TaskStatus::Disabled,
       false},
      {"LoadState=loaded\nActiveState=inactive\nUnitFileState=enabled\nNextElapseUSecRealtime=@"
       "1800000000\n"
       "ExecMainStartTimestamp=@1790000000\nExecMainStatus=2\n",
       TaskStatus::Ready, true},
      {"LoadState=loaded\nActiveState=inactive\nUnitFileState=enabled\nNextElapseUSecRealtime=\n",
       TaskStatus::NoMoreRuns, false},
      {"LoadState=not-found\n", TaskStatus::Unknown, false},
  };
  for (const Case& c : cases) {
    systemctl.show_output = c.show;
    const TaskRunInfo info = scheduler.RunInfo("Weekly 100% load");
    EXPECT_EQ(StatusText(info.Status), StatusText(c.status)) << c.show;
    EXPECT_EQ(info.LastRun.has_value(), c.has_last_run) << c.show;
    if (c.has_last_run) {
      // ExecMainStatus=2 becomes the last result, and only the case carrying
      // ExecMainStartTimestamp has a last run.
      EXPECT_EQ(info.LastResult, 2);
    }
  }
  // The last query reads the timer with --timestamp=unix, so times arrive as '@' followed by
  // seconds.
  EXPECT_EQ(systemctl.calls.back(),
            "systemctl --user show --timestamp=unix -p ActiveState -p UnitFileState -p "
            "NextElapseUSecRealtime vellutab-Weekly\\x20100\\x25\\x20load.timer");
}

// systemd itself reads the unit files: the program path of a hostile name must come out exactly,
// which "systemd-analyze verify" shows by finding the program.
TEST(SystemdSchedulerTest, SystemdReadsTheWrittenUnits) {
  if (RunProcess({"systemd-analyze", "--version"}).ExitCode != 0)
    GTEST_SKIP() << "systemd-analyze is not installed";
  testing::TempDir dir;
  // Points the user runtime folder at the temporary folder for systemd-analyze verify --user.
  testing::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
  // Folder names carry a blank, $, %, backticks, single and double quotes and a backslash; verify
  // exits 0 with no output only when it parses both units and finds the program at the written
  // path.
  for (const std::string folder : {"/plain", "/a b $x %n `c`", "/it's \"q\" \\ d"}) {
    SCOPED_TRACE(folder);
    const std::string program = dir.path() + folder + "/run";
    std::filesystem::create_directories(dir.path() + folder);
    testing::WriteFile(program, "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    ScheduledTask task = WeeklyTask();
    task.Application = program;
    task.WorkingDirectory = dir.path() + folder;
    const TaskUnits units = UnitsOfTask(task);
    // Named as the backend names them, so systemd also checks the escaped unit name.
    const std::string unit = dir.path() + "/" + UnitNameOfTask(task.Name);
    testing::WriteFile(unit + ".service", units.Service);
    testing::WriteFile(unit + ".timer", *units.Timer);
    const ProcessResult result =
        RunProcess({"systemd-analyze", "verify", "--user", unit + ".service", unit + ".timer"});
    // Where verify cannot start the manager it needs, the test is skipped rather than failed.
    if (result.Output.find("Failed to initialize manager") != std::string::npos)
      GTEST_SKIP() << "systemd-analyze cannot load units here: " << result.Output;
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(result.Output, "");
  }
}

// Only where a user manager answers; it writes into the user's real unit folder and removes the
// task again.
TEST(SystemdSchedulerTest, LiveUserManagerRunsATask) {
  // show-environment succeeds only where a user manager runs.
  const ProcessResult probe = RunProcess({"systemctl", "--user", "show-environment"});
  if (probe.ExitCode != 0) GTEST_SKIP() << "no systemd user manager answers: " << probe.Output;
  testing::TempDir dir;
  // With RunProcess as the runner, real systemctl calls are made.
  SystemdScheduler scheduler(UserUnitFolder(), RunProcess, "");
  ScheduledTask task = WeeklyTask();
  // The process id keeps this task's name apart from other runs of the test at the same time.
  task.Name = "vellutab test " + std::to_string(::getpid());
  task.Application = "/bin/sh";
  // sh receives the output file as $0, so the quoted echo writes "ran" into it.
  task.Parameters = "-c 'echo ran > \"$0\"' " + dir.File("out");
  task.WorkingDirectory = dir.path();
  // Without the AC-power flag, no ConditionACPower line can hold the run back on battery.
  task.Set(TaskFlag::StartOnAcPower, false);
  scheduler.Create(task);
  scheduler.RunNow(task.Name);
  // Waits up to 100 × 50 ms, five seconds in all, for the output file.
  for (int i = 0; i < 100 && !files::FileExists(dir.File("out")); ++i)
    ::usleep(50000);
  EXPECT_EQ(testing::ReadFile(dir.File("out")), "ran\n");
  // Once the run has finished, the status reads Ready again.
  EXPECT_EQ(scheduler.RunInfo(task.Name).Status, TaskStatus::Ready);
  scheduler.Delete(task.Name);
  EXPECT_FALSE(scheduler.Get(task.Name));
}

}  // namespace
}  // namespace vellutab

namespace vellutab {
namespace {

// The comment holds a line break, a backslash, '%', '=' and a trailing blank, the creator has
// blanks around it, and a second trigger with a domain-style user name is added; after other unit
// lines come before the record, the task still reads back equal.
TEST(TaskRecordTest, EveryFieldReadsBackAsWritten) {
  ScheduledTask task = WeeklyTask();
  task.Comment = "two\nlines \\ 100% =x ";
  task.Creator = " lead ";
  TaskTrigger logon;
  logon.Kind = TriggerKind::OnSessionConnect;
  logon.UserName = "dom ain\\us%er";
  logon.RemoteConnection = false;
  task.Triggers.push_back(logon);
  const std::string lines = TaskRecordLines(task, "X-Vellutab-");
  // No line ends in a backslash, which systemd would read as a continuation joining it to the next
  // line.
  EXPECT_EQ(lines.find("\\\n"), std::string::npos);
  EXPECT_EQ(TaskOfRecordLines("[Unit]\nDescription=x\n" + lines, "X-Vellutab-", "t"), task);
  // A field that does not parse, here Flags=1x, makes the whole record damaged, and the message
  // names the task by the name passed in.
  EXPECT_EQ(ErrorOf([] {
              TaskOfRecordLines("X-Vellutab-Name=a\nX-Vellutab-Flags=1x\n", "X-Vellutab-", "t");
            }),
            "The stored task \"t\" is damaged.");
}

}  // namespace
}  // namespace vellutab
