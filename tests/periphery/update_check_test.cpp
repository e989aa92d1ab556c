/*
 * Tests for the update-check helpers: version texts, server addresses, judging a server's answer
 * against the running version, the once-a-day startup rule kept in a SettingsStore, and
 * TUpdateRequest, which hands its answer to a callback. Answers are optional strings. nullopt
 * means the request failed, and an empty string stands for a non-200 status. LocalTime builds
 * moments in the local zone, so day boundaries in the startup cases fall at local midnight.
 * AnswerOf turns the callback into a blocking wait.
 */
#include "periphery/update_check.h"

#include <ctime>
#include <future>

#include <gtest/gtest.h>

#include "platform/program_config.h"
#include "platform/program_file.h"
#include "platform/settings_store.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::LoopbackServer;
using testing::TempDir;

using Clock = std::chrono::system_clock;

// A local wall-clock moment.
Clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second) {
  // Zero-initialised so the fields mktime ignores, such as tm_wday, need no value.
  std::tm t{};
  // std::tm counts years from 1900 and months from 0.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies, so the given hour is read as local
  // clock time.
  t.tm_isdst = -1;
  return Clock::from_time_t(std::mktime(&t));
}

TEST(UpdateCheck, VersionTexts) {
  const ProgramVersionNumbers v = ProgramVersion();
  EXPECT_EQ(FullVersionText(), std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." +
                                   std::to_string(v.Release) + "." + std::to_string(v.Build));
  for (const auto& [full, current] :
       {std::pair{"3.2.0.1", "3.2"}, {"x.x.x.x", "x.x"}, {"10.20", "10.20"}, {"7", "7."}}) {
    EXPECT_EQ(CurrentVersionText(full), current) << full;
  }
}

TEST(UpdateCheck, AddressesSitBelowTheConfiguredServer) {
  EXPECT_EQ(VersionCheckAddress("https://example.org/app", "3.2.0.1"),
            "https://example.org/app/versioncheck.php?product=Vellutab&version=3.2.0.1&username=");
  EXPECT_EQ(UpdateNewsAddress("https://example.org/app/"),
            "https://example.org/app/update_news.php?product=Vellutab");
  // The default configuration names no server: no address, so nothing is ever asked.
  const TProgramConfig defaults;
  // An empty server gives an empty address whatever the version.
  EXPECT_EQ(VersionCheckAddress(defaults.UpdateServer, "3.2.0.1"), "");
  EXPECT_EQ(UpdateNewsAddress(defaults.UpdateServer), "");
}

TEST(UpdateCheck, JudgesTheAnswerAgainstTheCurrentVersion) {
  struct Case {
    std::optional<std::string> answer;
    bool available;
    std::string latest;
  };
  // Only an answer that reads as a plain one- or two-part number greater than the current one is
  // available. LatestVersion is the answer with its line end trimmed and falls back to the current
  // version only when the request failed; an empty answer stays empty.
  const Case cases[] = {
      {"3.2", false, "3.2"},
      {"3.3", true, "3.3"},
      {"3.3\r\n", true, "3.3"},
      {"4", true, "4"},
      {"", false, ""},  // a status other than 200
      {"garbage", false, "garbage"},
      {"3,3", false, "3,3"},  // the decimal separator of a version is "." on every system
      {"3.3.1", false, "3.3.1"},
      {"0", false, "0"},
      {"nan", false, "nan"},
      {std::nullopt, false, "3.2"},  // the request failed
  };
  for (const Case& c : cases) {
    const TUpdateVerdict verdict = IsUpdateAvailable("3.2", c.answer);
    EXPECT_EQ(verdict.Available, c.available) << c.answer.value_or("(failed)");
    EXPECT_EQ(verdict.LatestVersion, c.latest) << c.answer.value_or("(failed)");
    EXPECT_EQ(verdict.CurrentVersion, "3.2");
  }
}

TEST(UpdateCheck, StartupCheckRunsAtMostOnceADay) {
  const Clock::time_point morning = LocalTime(2026, 3, 10, 9, 30, 0);
  struct Case {
    const char* what;
    std::optional<std::string> not_notify;
    std::optional<std::string> date;
    Clock::time_point now;
    bool due;
    std::string date_after;
  };
  // "-1" and "True" both turn the check off. A missing date is not due and gets today's date
  // written. A stored day counts from its local midnight and is due only once strictly more than a
  // day has passed: one second past the next midnight flips the result. An unreadable date is due.
  const Case cases[] = {
      {"turned off", "-1", "20200101", morning, false, "20200101"},
      {"turned off in words", "True", "20200101", morning, false, "20200101"},
      {"first start", std::nullopt, "20260310", morning, true, "20260310"},
      {"no date yet", "False", std::nullopt, morning, false, "20260310"},
      {"checked today", "0", "20260310", LocalTime(2026, 3, 10, 23, 59, 59), false, "20260310"},
      {"a day since midnight", "0", "20260309", LocalTime(2026, 3, 10, 0, 0, 0), false, "20260309"},
      {"more than a day", "0", "20260309", LocalTime(2026, 3, 10, 0, 0, 1), true, "20260309"},
      {"last year", "False", "20250310", morning, true, "20250310"},
      {"a date that is none", "0", "2026xx10", morning, true, "2026xx10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder and store per case, so no case sees another's writes.
    const TempDir dir;
    SettingsStore store(dir.File("settings.ini"));
    if (c.not_notify) store.WriteValue(kProductKey, "NotNotifyUpdate", *c.not_notify);
    if (c.date) store.WriteValue(kProductKey, "CheckUpdateDate", *c.date);
    EXPECT_EQ(StartupCheckDue(store, c.now), c.due);
    EXPECT_EQ(store.ReadValue(kProductKey, "NotNotifyUpdate"), c.not_notify.value_or("False"));
    EXPECT_EQ(store.ReadValue(kProductKey, "CheckUpdateDate").value_or("(none)"), c.date_after);
  }
}

TEST(UpdateCheck, StoresTheDateAndTheReminderChoice) {
  const TempDir dir;
  SettingsStore store(dir.File("settings.ini"));
  // The date is stored as the local day in yyyyMMdd form.
  StoreCheckDate(store, LocalTime(2026, 1, 2, 12, 0, 0));
  EXPECT_EQ(store.ReadValue(kProductKey, "CheckUpdateDate"), "20260102");
  // true is stored as "-1" and false as "0"; the later due checks show each choice takes effect
  // even a year on.
  StoreNotNotifyUpdate(store, true);
  EXPECT_EQ(store.ReadValue(kProductKey, "NotNotifyUpdate"), "-1");
  EXPECT_FALSE(StartupCheckDue(store, LocalTime(2027, 1, 1, 0, 0, 0)));
  StoreNotNotifyUpdate(store, false);
  EXPECT_EQ(store.ReadValue(kProductKey, "NotNotifyUpdate"), "0");
  EXPECT_TRUE(StartupCheckDue(store, LocalTime(2027, 1, 1, 0, 0, 0)));
}

// The answer a request hands over, waited for.
std::optional<std::string> AnswerOf(const std::string& address) {
  // get() blocks until the callback runs. A second call to set_value would throw
  // std::future_error, so this wait expects exactly one delivery.
  std::promise<std::optional<std::string>> handed;
  const TUpdateRequest request(
      address, [&handed](const std::optional<std::string>& answer) { handed.set_value(answer); });
  return handed.get_future().get();
}

TEST(UpdateCheck, RequestsTheVersionFromTheServer) {
  LoopbackServer server;
  server.On("/newer/versioncheck.php", LoopbackServer::Ok("3.3"));
  server.On("/same/versioncheck.php", LoopbackServer::Ok("3.2"));
  server.On("/garbage/versioncheck.php", LoopbackServer::Ok("<html>oops</html>"));
  struct Case {
    std::string folder;
    std::optional<std::string> answer;
    bool available;
  };
  const Case cases[] = {
      {"/newer/", "3.3", true},
      {"/same/", "3.2", false},
      {"/garbage/", "<html>oops</html>", false},
      {"/missing/", "", false},  // 404
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::optional<std::string> answer =
        AnswerOf(VersionCheckAddress(server.Url(c.folder), "3.2.0.1"));
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(IsUpdateAvailable("3.2", answer).Available, c.available);
  }
  const auto requests = server.Requests();
  // One GET per case, in order; only the first is checked for its full target.
  ASSERT_EQ(requests.size(), 4U);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target,
            "/newer/versioncheck.php?product=Vellutab&version=3.2.0.1&username=");
}

TEST(UpdateCheck, AServerThatIsNotThereCountsAsNoNews) {
  std::string address;
  {
    // The server is destroyed at the end of this block, so nothing listens on its port when the
    // request is made.
    const LoopbackServer gone;
    address = VersionCheckAddress(gone.Url("/"), "3.2.0.1");
  }
  const std::optional<std::string> answer = AnswerOf(address);
  EXPECT_FALSE(answer.has_value());
  // With no answer, the latest version falls back to the current one, so no update is offered.
  EXPECT_EQ(IsUpdateAvailable("3.2", answer).LatestVersion, "3.2");
}

TEST(UpdateCheck, ASlowServerIsAbandonedWithoutAnAnswer) {
  LoopbackServer server;
  // kHold keeps the connection open without ever answering.
  server.On("/slow/versioncheck.php", LoopbackServer::kHold);
  std::atomic<bool> answered{false};
  {
    const TUpdateRequest request(
        VersionCheckAddress(server.Url("/slow/"), "3.2.0.1"),
        [&answered](const std::optional<std::string>&) { answered = true; });
    // The request is in the server's hands before the program ends.
    while (server.Requests().empty())
      std::this_thread::yield();
  }
  // The request was destroyed while the server still held it, and the callback never ran.
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace vellutab
