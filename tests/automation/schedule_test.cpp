// Calendar expressions, next runs over a year, and the day guard of the systemd units.
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "automation/calendar_expression.h"
#include "automation/next_runs.h"
#include "automation/trigger_description.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using namespace std::chrono;
using testing::ErrorOf;

// Weekday bits as the triggers use them, one bit per day starting at Sunday: Sunday 1, Monday 2,
// Friday 32, Saturday 64; 0x7F sets all seven.
constexpr std::uint32_t kSun = 1, kMon = 2, kFri = 32, kSat = 64;

// Builds a trigger from its kind, first day and time of day; every other field keeps its default.
TaskTrigger Trigger(TriggerKind kind, year_month_day begin, seconds start) {
  TaskTrigger t;
  t.Kind = kind;
  t.BeginDate = begin;
  t.StartTime = start;
  return t;
}

// Formats the calendar day of a local time as YYYY-MM-DD, dropping the time of day.
std::string DayText(local_seconds when) {
  const year_month_day date(floor<days>(when));
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

struct ScheduleCase {
  const char* what;
  TaskTrigger trigger;
  const char* expression;  // "" for none
  const char* description;
  std::vector<const char*> first_days;  // the first three runs of 2027
  std::size_t runs_in_2027;
};

// Each case pairs a trigger with its systemd calendar expression, its description and the runs
// expected in 2027; for example every third day from January 2 runs on the 2nd, 5th, 8th and so
// on, and January 2 to December 31 spans 363 days, giving 363 / 3 + 1 = 122 runs.
std::vector<ScheduleCase> Cases() {
  auto once = Trigger(TriggerKind::Once, 2027y / March / 10, hours{9} + minutes{15});
  auto daily = Trigger(TriggerKind::Daily, 2027y / January / 2, hours{8});
  daily.Interval = 3;
  // Begins on a Wednesday; the weeks count from the Sunday before it.
  auto weekly = Trigger(TriggerKind::Weekly, 2027y / January / 6, hours{17} + seconds{5});
  // Weeks count from Sunday January 3: Friday the 8th runs, the week of the 10th is skipped, then
  // Monday the 18th and Friday the 22nd follow.
  weekly.Interval = 2;
  weekly.Weekdays = kMon | kFri;
  auto dates = Trigger(TriggerKind::MonthlyOnDates, 2026y / June / 1, hours{6} + minutes{30});
  // Bit n stands for day n + 1, so bits 0 and 14 are the 1st and the 15th; in Months, bits 0 and 6
  // are January and July.
  dates.Days = 1U | 1U << 14;
  dates.Months = 1U | 1U << 6;
  auto day31 = Trigger(TriggerKind::MonthlyOnDates, 2026y / June / 1, hours{23} + minutes{59});
  day31.Days = 1U << 30;
  // All twelve month bits are set, but only the seven months with 31 days yield a run.
  day31.Months = 0xFFF;
  auto first_monday = Trigger(TriggerKind::MonthlyOnWeekday, 2026y / June / 1, hours{0});
  first_monday.WhichWeek = 1;
  first_monday.Weekdays = kMon;
  first_monday.Months = 0xFFF;
  // The "~01..07" in its expression counts back from the month's end, and the last seven days hold
  // exactly one Friday: March 26 and December 31 in 2027.
  auto last_friday = Trigger(TriggerKind::MonthlyOnWeekday, 2026y / June / 1, hours{12});
  last_friday.WhichWeek = kLastWeek;
  last_friday.Weekdays = kFri;
  last_friday.Months = 1U << 2 | 1U << 11;
  auto fourth_weekend = Trigger(TriggerKind::MonthlyOnWeekday, 2026y / June / 1, hours{7});
  fourth_weekend.WhichWeek = 4;
  fourth_weekend.Weekdays = kSun | kSat;
  // The fourth of a weekday always falls on days 22 to 28; in February 2027 these give Saturday
  // the 27th and Sunday the 28th.
  fourth_weekend.Months = 1U << 1;
  // A log-on trigger has no calendar expression and no timed runs.
  auto logon = Trigger(TriggerKind::AtLogOn, 2026y / June / 1, hours{7});
  return {
      {"once", once, "2027-03-10 09:15:00", "At 09:15 on 2027-03-10", {"2027-03-10"}, 1},
      {"every third day",
       daily,
       "*-*-* 08:00:00",
       "At 08:00 every 3 days, starting 2027-01-02",
       {"2027-01-02", "2027-01-05", "2027-01-08"},
       122},
      {"every second week",
       weekly,
       "Mon,Fri *-*-* 17:00:05",
       "At 17:00:05 every Monday and Friday of every 2 weeks, starting 2027-01-06",
       {"2027-01-08", "2027-01-18", "2027-01-22"},
       51},
      {"1st and 15th of two months",
       dates,
       "*-01,07-01,15 06:30:00",
       "At 06:30 on day 1 and 15 of January and July, starting 2026-06-01",
       {"2027-01-01", "2027-01-15", "2027-07-01"},
       4},
      {"31st of every month",
       day31,
       "*-*-31 23:59:00",
       "At 23:59 on day 31 of every month, starting 2026-06-01",
       {"2027-01-31", "2027-03-31", "2027-05-31"},
       7},
      {"first Monday",
       first_monday,
       "Mon *-*-01..07 00:00:00",
       "At 00:00 on the first Monday of every month, starting 2026-06-01",
       {"2027-01-04", "2027-02-01", "2027-03-01"},
       12},
      {"last Friday of two months",
       last_friday,
       "Fri *-03,12~01..07 12:00:00",
       "At 12:00 on the last Friday of March and December, starting 2026-06-01",
       {"2027-03-26", "2027-12-31"},
       2},
      {"fourth weekend of February",
       fourth_weekend,
       "Sun,Sat *-02-22..28 07:00:00",
       "At 07:00 on the fourth Sunday and Saturday of February, starting 2026-06-01",
       {"2027-02-27", "2027-02-28"},
       2},
      {"at log-on", logon, "", "At log-on of any user", {}, 0},
  };
}

TEST(ScheduleTest, EachTriggerKindHasItsExpressionDescriptionAndDaysOfAYear) {
  const local_seconds from = local_days(2027y / January / 1);
  const local_seconds end = local_days(2028y / January / 1);
  for (const ScheduleCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CalendarExpression(c.trigger).value_or(""), c.expression);
    EXPECT_EQ(TriggerDescription(c.trigger), c.description);
    // Asks for up to 1000 runs from New Year 2027; only those before 2028 are counted, and every
    // run must fall at the trigger's start time of day.
    const auto runs = NextRuns(c.trigger, from, 1000);
    std::size_t in_year = 0;
    for (const local_seconds run : runs) {
      if (run < end) ++in_year;
      EXPECT_EQ(run - floor<days>(run), c.trigger.StartTime);
    }
    EXPECT_EQ(in_year, c.runs_in_2027);
    for (std::size_t i = 0; i < c.first_days.size(); ++i) {
      ASSERT_LT(i, runs.size());
      EXPECT_EQ(DayText(runs[i]), c.first_days[i]);
    }
  }
}

// At noon a run at 18:00 the same day is still ahead, and searching from that run's own instant
// returns it again, so the starting instant itself counts as ahead.
TEST(ScheduleTest, ARunLaterTheSameDayIsStillAhead) {
  auto daily = Trigger(TriggerKind::Daily, 2027y / January / 1, hours{18});
  const auto runs = NextRuns(daily, local_days(2027y / May / 3) + hours{12}, 2);
  ASSERT_EQ(runs.size(), 2U);
  EXPECT_EQ(runs[0], local_days(2027y / May / 3) + hours{18});
  EXPECT_EQ(NextRuns(daily, runs[0], 1).front(), runs[0]);
}

// Each trigger lacks one required part: the weekly one has no weekday, a daily interval of 256 is
// above 255, the monthly one has days but no month, and 24 hours is not within a day.
TEST(ScheduleTest, TriggersThatCannotRunAreRefusedWithTheReason) {
  auto weekly = Trigger(TriggerKind::Weekly, 2027y / January / 1, hours{1});
  auto daily = Trigger(TriggerKind::Daily, 2027y / January / 1, hours{1});
  daily.Interval = 256;
  auto monthly = Trigger(TriggerKind::MonthlyOnDates, 2027y / January / 1, hours{1});
  monthly.Days = 1;
  auto late = Trigger(TriggerKind::Once, 2027y / January / 1, hours{24});
  EXPECT_EQ(ErrorOf([&] { CalendarExpression(weekly); }), "No weekday is chosen.");
  EXPECT_EQ(ErrorOf([&] { CalendarExpression(daily); }),
            "The interval in days must be from 1 to 255.");
  EXPECT_EQ(ErrorOf([&] { CalendarExpression(monthly); }), "No month is chosen.");
  EXPECT_EQ(ErrorOf([&] { CalendarExpression(late); }), "The start time is not a time of day.");
}

// True when systemd-analyze runs and exits with 0; the tests that need it are skipped otherwise.
bool HaveSystemdAnalyze() {
  return RunProcess({"systemd-analyze", "--version"}).ExitCode == 0;
}

// "    Next elapse: Mon 2027-01-04 08:30:00 UTC" and "       Iter. #2: ..." give their dates.
std::vector<std::string> ElapseDays(const std::string& output) {
  std::vector<std::string> found;
  for (std::size_t at = output.find(": "); at != std::string::npos;
       at = output.find(": ", at + 1)) {
    // Takes the 15 characters after each ": "; a weekday, a space and a four-digit year followed
    // by a dash mark an elapse line, and its 10 date characters are kept.
    const std::string rest = output.substr(at + 2, 15);
    if (rest.size() == 15 && rest[3] == ' ' && rest[8] == '-') found.push_back(rest.substr(4, 10));
  }
  return found;
}

TEST(ScheduleTest, SystemdAcceptsEveryExpressionAndAgreesOnTheDays) {
  if (!HaveSystemdAnalyze()) GTEST_SKIP() << "systemd-analyze is not installed";
  // systemd-analyze prints its times in the TZ zone, so TZ is pinned to UTC and tzset rereads it
  // before our own runs are computed.
  testing::ScopedEnv tz("TZ", "UTC");
  ::tzset();
  for (ScheduleCase c : Cases()) {
    const auto expression = CalendarExpression(c.trigger);
    if (!expression) continue;
    SCOPED_TRACE(*expression);
    // From a begin date in the past and an interval of 1, the expression alone decides the days.
    if (c.trigger.Kind != TriggerKind::Once) {
      c.trigger.BeginDate = 2020y / January / 1;
      c.trigger.Interval = 1;
    }
    // Five iterations from now, compared day by day with the five runs NextRuns gives from the
    // same moment.
    const ProcessResult result =
        RunProcess({"systemd-analyze", "calendar", "--iterations=5", *expression});
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
    std::vector<std::string> ours;
    for (const local_seconds run : NextRuns(c.trigger, LocalSeconds(), 5))
      ours.push_back(DayText(run));
    EXPECT_EQ(ElapseDays(result.Output), ours);
  }
  ::tzset();
}

// Runs the guard of a trigger as systemd would after its timer fired; true when it lets the run go.
bool GuardPasses(const TaskTrigger& trigger) {
  // A trigger without a guard always runs; otherwise the guard command is run, and exit code 0
  // lets the run go.
  const auto guard = CalendarGuard(trigger);
  return !guard || RunProcess(*guard).ExitCode == 0;
}

TEST(ScheduleTest, TheGuardLetsThroughExactlyTheDaysOfTheInterval) {
  // TRIGGER_UNIT is set as a timer would set it, so the guard applies its day check.
  testing::ScopedEnv timer("TRIGGER_UNIT", "vellutab-x.timer");
  const sys_days today(floor<days>(LocalSeconds()).time_since_epoch());
  // The begin date lies days_ago before today, and a negative value puts it in the future; with
  // interval 3, six days in is a run day because 6 is a multiple of 3, while seven is not.
  const auto daily_from = [&](int days_ago, int interval) {
    auto t = Trigger(TriggerKind::Daily, year_month_day(today - days{days_ago}), hours{1});
    t.Interval = interval;
    return t;
  };
  struct Case {
    const char* what;
    TaskTrigger trigger;
    bool runs;
  } cases[] = {
      {"begins today", daily_from(0, 3), true},
      {"begins tomorrow", daily_from(-1, 1), false},
      {"every 3 days, 6 days in", daily_from(6, 3), true},
      {"every 3 days, 7 days in", daily_from(7, 3), false},
      {"every 255 days, 255 days in", daily_from(255, 255), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GuardPasses(c.trigger), c.runs);
    // The guard command and RunsOn must agree on every case.
    EXPECT_EQ(RunsOn(c.trigger, today), c.runs);
  }
  // Weeks count from the Sunday before the begin date: the week after it is skipped, the one after
  // that runs.
  for (int weeks_ago : {0, 1, 2}) {
    SCOPED_TRACE(weeks_ago);
    auto weekly =
        Trigger(TriggerKind::Weekly, year_month_day(today - days{7 * weeks_ago}), hours{1});
    weekly.Interval = 2;
    weekly.Weekdays = 0x7F;
    EXPECT_EQ(GuardPasses(weekly), weeks_ago != 1);
    EXPECT_EQ(RunsOn(weekly, today), weeks_ago != 1);
  }
}

TEST(ScheduleTest, AStartThatNoTimerCausedPassesTheGuard) {
  ::unsetenv("TRIGGER_UNIT");
  const sys_days tomorrow = sys_days(floor<days>(LocalSeconds()).time_since_epoch()) + days{1};
  EXPECT_TRUE(GuardPasses(Trigger(TriggerKind::Daily, year_month_day(tomorrow), hours{1})));
}

}  // namespace
}  // namespace vellutab
