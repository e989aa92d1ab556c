// The dialogs' choices turned into stored values, run times in the regional settings, and the
// choice of the scheduler backend.
#include "automation/task_choices.h"

#include <gtest/gtest.h>

#include "automation/file_scheduler.h"
#include "automation/program_scheduler.h"
#include "automation/run_time_text.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using namespace std::chrono;

// Each choice maps to an ISO 8601 duration: minutes become PTnM, hours PTnH and days PnD.
// "Immediately", the empty choice and text already in duration form such as "PT90M" pass through
// unchanged.
TEST(DurationOfChoice, TurnsEveryChoiceIntoTheDurationItNames) {
  struct Case {
    std::string_view choice;
    const char* duration;
  };
  for (const Case& c :
       {Case{"1 minute", "PT1M"}, Case{"0 minutes", "PT0M"}, Case{"12 hours", "PT12H"},
        Case{"1 hour", "PT1H"}, Case{"1 day", "P1D"}, Case{"365 days", "P365D"},
        Case{"Immediately", "Immediately"}, Case{"", ""}, Case{"PT90M", "PT90M"}}) {
    EXPECT_EQ(DurationOfChoice(c.choice), c.duration) << c.choice;
  }
}

TEST(DurationOfChoice, EveryOfferedChoiceIsFoundBackFromItsDuration) {
  for (const auto choices :
       {IdleDurationChoices(), IdleWaitChoices(), TimeLimitChoices(), DeleteAfterChoices()}) {
    // The round trip must land on the same index in every offered list, so no two choices in one
    // list may share a duration text.
    for (std::size_t i = 0; i < choices.size(); ++i)
      EXPECT_EQ(ChoiceOfDuration(choices, DurationOfChoice(choices[i])), i) << choices[i];
  }
  // "PT12H" is the fifth time limit choice, index 4. A duration that is not offered, or an empty
  // one, yields nullopt rather than a fallback index.
  EXPECT_EQ(ChoiceOfDuration(TimeLimitChoices(), "PT12H"), 4u);
  EXPECT_EQ(ChoiceOfDuration(TimeLimitChoices(), "PT13H"), std::nullopt);
  EXPECT_EQ(ChoiceOfDuration(TimeLimitChoices(), ""), std::nullopt);
}

TEST(TaskParameters, OnlyThisProgramGetsTheTaskNameAppended) {
  const std::string own = "/opt/vellutab/bin/vellutab";
  // The name is appended only when the application path equals this program's own path exactly,
  // and then after one space even if the parameters are empty (" Nightly"). A path that merely
  // starts with the own path, like ".../vellutab2", counts as another program.
  EXPECT_EQ(TaskParameters(own, "session=a.xlf", "Nightly", own), "session=a.xlf Nightly");
  EXPECT_EQ(TaskParameters(own, "", "Nightly", own), " Nightly");
  EXPECT_EQ(TaskParameters("/home/ann/load.bat", "x y", "Nightly", own), "x y");
  EXPECT_EQ(TaskParameters("/opt/vellutab/bin/vellutab2", "", "Nightly", own), "");
}

TEST(TriggerChoices, OfferEveryKindOnceAndMonthlyOnDates) {
  // Positions are pinned, so reordering TriggerChoices breaks these checks. The "Monthly" label
  // maps to the dates-based monthly kind, not a weekday-based one.
  ASSERT_EQ(TriggerChoices().size(), 11u);
  EXPECT_EQ(TriggerChoices()[3].Text, "Monthly");
  EXPECT_EQ(TriggerChoices()[3].Kind, TriggerKind::MonthlyOnDates);
  EXPECT_EQ(TriggerChoices()[5].Text, "When I log on");
  EXPECT_EQ(TriggerChoices()[5].Kind, TriggerKind::AtLogOn);
}

TEST(RunTimeText, FollowsTheRegionalSettingsOrSaysNever) {
  // 9 March 2027 at 17:05:07, a Tuesday. en-US gives M/D/YYYY with a 12-hour clock, and de-DE
  // gives DD.MM.YYYY with 24 hours. The long form puts the time first, then the weekday, month
  // name, day and year. No time gives "Never" in both locales.
  const local_seconds when = local_days(2027y / March / 9) + hours{17} + minutes{5} + seconds{7};
  struct Case {
    const char* locale;
    const char* list;
    const char* properties;
  };
  for (const Case& c : {Case{"en-US", "3/9/2027 5:05:07 PM", "5:05:07 PM, Tuesday, March 9, 2027"},
                        Case{"de-DE", "09.03.2027 17:05:07", "17:05:07, Dienstag, März 9, 2027"}}) {
    const LocaleSettings locale = *BuiltInLocale(c.locale);
    EXPECT_EQ(RunTimeText(when, locale), c.list) << c.locale;
    EXPECT_EQ(LongRunTimeText(when, locale), c.properties) << c.locale;
    EXPECT_EQ(RunTimeText(std::nullopt, locale), "Never");
    EXPECT_EQ(LongRunTimeText(std::nullopt, locale), "Never");
  }
}

TEST(ChooseTaskScheduler, TakesSystemdOnlyWhenTheUserManagerAnswers) {
  const testing::TempDir dir;
  std::vector<std::vector<std::string>> calls;
  for (const int exit_code : {0, 1, -1}) {
    calls.clear();
    // exit_code is captured by value, so each runner answers with its own code, while calls is
    // shared by reference and cleared for each code.
    const auto runner = [&calls, exit_code](const std::vector<std::string>& words) {
      calls.push_back(words);
      return ProcessResult{exit_code, ""};
    };
    const std::unique_ptr<TaskScheduler> scheduler = ChooseTaskScheduler(runner, dir.path());
    // Only exit code 0 from the probe selects SystemdScheduler; both 1 and -1 fall back to
    // FileScheduler.
    EXPECT_EQ(dynamic_cast<SystemdScheduler*>(scheduler.get()) != nullptr, exit_code == 0);
    EXPECT_EQ(dynamic_cast<FileScheduler*>(scheduler.get()) != nullptr, exit_code != 0);
    // Exactly one systemctl --user call per choice, so a failed probe is not retried.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][0], "systemctl");
    EXPECT_EQ(calls[0][1], "--user");
  }
}

}  // namespace
}  // namespace vellutab
