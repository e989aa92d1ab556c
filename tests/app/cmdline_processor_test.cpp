/*
 * Drives TDBConvertCmdLineProcessor with argument lists against a FakeDatabase that records which
 * logon route and scripts were used. CmdRun builds a fresh session factory, publishes it for the
 * run and withdraws it when the run ends. OpenCounter uses inotify to count how often a session
 * file is opened during Process. Session writes a minimal Excel-to-table session over a CSV file,
 * and LogLines strips time stamps so log output can be compared exactly.
 */
#include "app/cmdline_processor.h"

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "database/db_object_factory.h"
#include "database/sql_executor.h"
#include "model/session_factory.h"
#include "platform/code_page.h"
#include "support/session_doubles.h"
#include "support/session_test_environment.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The model environment is registered with gtest during static initialisation, so it is in place
// before any test here runs.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testing::ModelEnvironment);  // NOLINT

// Remembers how it was asked to log on and which scripts it ran.
class FakeDatabase : public TDBObjectFactory, public TSqlExecutor {
 public:
  // Every call succeeds, so each test sees only which route the processor chose.
  bool LogonFromParams(const CommandArguments&) override {
    calls.push_back("params");
    return true;
  }
  bool LogonFromIni(const TMyIniFile&, const std::string& section) override {
    calls.push_back("ini " + section);
    return true;
  }
  // Returning itself sends script execution into the same calls list as the logons.
  TSqlExecutor& SqlExecutor() override { return *this; }
  bool ExecuteScript(const std::string& script) override {
    calls.push_back("script " + script);
    return true;
  }
  std::vector<std::string> calls;
};

// The lines of a log file without their time stamps.
std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> lines;
  for (const std::string& line : codepage::SplitLines(ReadFile(path))) {
    // Level tags end in "]\t", so the first "] " is the end of the time stamp. Lines without one
    // are kept whole.
    const auto end = line.find("] ");
    lines.push_back(end == std::string::npos ? line : line.substr(end + 2));
  }
  return lines;
}

// One command-line run with its own session factory (the application tests of this binary
// publish and withdraw theirs).
struct CmdRun {
  explicit CmdRun(const std::vector<std::string>& arguments, FakeDatabase* database = nullptr)
      : processor(CommandArguments(arguments), Factory()) {
    processor.DestDbFactory = database;
  }
  // Unpublishing leaves no pointer to this run's factory once it is destroyed.
  ~CmdRun() { PublishSessionFactory(nullptr); }
  // The processor holds a pointer to the factory member, so a copy would point into the wrong
  // object.
  CmdRun(const CmdRun&) = delete;
  CmdRun& operator=(const CmdRun&) = delete;

  TConvertSessionObjectFactory* Factory() {
    testing::RegisterTestKinds();
    factory.Initialize();
    PublishSessionFactory(&factory);
    return &factory;
  }

  TVellubaseSessionObjectFactory factory;
  TDBConvertCmdLineProcessor processor;
};

// Counts the times a file is opened while the counter lives. Closes are watched too: the kernel
// merges identical events that follow each other unread, and a close always comes between two
// opens.
class OpenCounter {
 public:
  // IN_NONBLOCK lets Opens drain the queue and stop when read finds nothing left. If setup fails,
  // the test is marked failed and Opens then returns 0.
  explicit OpenCounter(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
      ADD_FAILURE() << "cannot watch " << path;
    }
  }
  ~OpenCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  int Opens() const {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      // A read error or an empty read means the queue is drained, and the count so far is
      // returned.
      if (got <= 0) return opens;
      for (ssize_t at = 0; at < got;) {
        inotify_event event{};
        std::memcpy(&event, buffer + at, sizeof event);
        if ((event.mask & IN_OPEN) != 0) ++opens;
        // Each event record is a header followed by len name bytes, so the next record begins
        // after both.
        at += static_cast<ssize_t>(sizeof event + event.len);
      }
    }
  }

 private:
  int fd_;
};

std::string Session(const TempDir& dir, const std::string& name, const std::string& extra = "") {
  WriteFile(dir.File("book.csv"), "A,B\n1,2\n");
  // The session file uses CRLF lines. Extra text is appended after the [Load] section, for example
  // a [TargetDB] section.
  WriteFile(dir.File(name),
            "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\n"
            "DestType=Table\r\nSourceFile=" +
                dir.File("book.csv") + "\r\nDestTable=T\r\n" + extra);
  return dir.File(name);
}

TEST(CommandLine, LogonComesFromTheArgumentsOrTheSessionsTargetSection) {
  TempDir dir;
  const std::string plain = Session(dir, "plain.xlf");
  const std::string with_target = Session(dir, "target.xlf", "[TargetDB]\r\nDatabase=/x.mdb\r\n");
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> calls;
    bool logged_on;
  };
  // A database argument uses the parameters. Failing that, a [TargetDB] section in the session
  // uses the ini. A username alone is neither, so logon fails with no calls.
  const Case cases[] = {
      {{"session=" + plain, "access_database=/x.mdb"}, {"params"}, true},
      {{"session=" + with_target, "access_username=me"}, {"ini TargetDB"}, true},
      {{"session=" + plain, "access_username=me"}, {}, false},
  };
  for (const Case& c : cases) {
    FakeDatabase database;
    CmdRun run(c.arguments, &database);
    run.processor.SessionFile = run.processor.Param("session");
    EXPECT_EQ(run.processor.Logon(), c.logged_on);
    EXPECT_EQ(database.calls, c.calls);
  }
}

// The counter is created after CmdRun, so only opens made by Process are counted. Each run of a
// session reads its file once, even when logon comes from the arguments.
TEST(CommandLine, EachRunOfASessionReadsItsFileOnce) {
  TempDir dir;
  const std::string target = "[TargetDB]\r\nDatabase=/x.mdb\r\n";
  const std::string one = Session(dir, "one.xlf", target);
  std::filesystem::create_directory(dir.File("in"));
  WriteFile(dir.File("in/a.csv"), "A\n1\n");
  const std::string folder = dir.File("folder.xln");
  WriteFile(folder,
            "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\nDestType=Table\r\n"
            "DataFolder=" +
                dir.File("in") + "\r\nSheet=1\r\n" + target);
  WriteFile(dir.File("twice.txt"), one + "\n" + one + "\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string watched;
    const char* logon;
    int opens;
  };
  const Case cases[] = {
      {{"session=" + one}, one, "ini TargetDB", 1},
      {{"session=" + one, "database=/x.mdb"}, one, "params", 1},
      {{"session=" + folder}, folder, "ini TargetDB", 1},  // looks for "MapColumns=" in it too
      {{"workspace=" + dir.File("twice.txt"), "session=" + one}, one, "ini TargetDB", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    FakeDatabase database;
    CmdRun run(c.arguments, &database);
    const OpenCounter counter(c.watched);
    run.processor.Process();
    EXPECT_EQ(counter.Opens(), c.opens);
    EXPECT_EQ(database.calls.front(), c.logon);
  }
}

TEST(CommandLine, NoConnectionDataLogsOnlyTheLogonError) {
  TempDir dir;
  FakeDatabase database;
  CmdRun run({"session=" + Session(dir, "s.xlf"), "logfile=" + dir.File("run.log")}, &database);
  EXPECT_FALSE(run.processor.Process());
  EXPECT_FALSE(run.processor.Succeeded());
  // With no database, the logon error is the only line written to the log.
  EXPECT_EQ(
      LogLines(dir.File("run.log")),
      std::vector<std::string>{"[error]\tCan not logon Target DB, no cmd params, no ini values."});
}

TEST(CommandLine, WorkspaceRunsEveryListedSessionAndReportsBadOnes) {
  TempDir dir;
  const std::string good = Session(dir, "good.xlf");
  WriteFile(dir.File("upper.XLF"), "[Load]\r\n");
  // The blank line becomes a session with an empty name, hence the two spaces in its error. The
  // upper-case extension is rejected as invalid.
  WriteFile(dir.File("work.txt"), good + "\n\n" + dir.File("upper.XLF") + "\n");
  CmdRun run(
      {"workspace=" + dir.File("work.txt"), "session=" + good, "logfile=" + dir.File("run.log")});
  // Process returns true because the workspace ran, while Succeeded is false because its sessions
  // failed.
  EXPECT_TRUE(run.processor.Process());
  EXPECT_FALSE(run.processor.Succeeded());  // the table kind of the sessions does not exist here
  const auto lines = LogLines(dir.File("run.log"));
  const auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("[info]\t" + dir.File("work.txt")));
  EXPECT_TRUE(has("[info]\t" + good));
  EXPECT_TRUE(has("Start Convert"));
  EXPECT_TRUE(has("[error]\tsession file:  not exists."));
  EXPECT_TRUE(has("[error]\tinvalid session file: " + dir.File("upper.XLF")));
}

TEST(CommandLine, ScriptsNeedADatabase) {
  TempDir dir;
  WriteFile(dir.File("s.sql"), "delete from [T]");
  FakeDatabase database;
  CmdRun with({"sql=" + dir.File("s.sql"), "access_database=/x.mdb"}, &database);
  EXPECT_TRUE(with.processor.Process());
  // The file's contents, not its path, are handed to the executor.
  EXPECT_EQ(database.calls.back(), "script delete from [T]");
  CmdRun without({"dest_sql=" + dir.File("s.sql"), "logfile=" + dir.File("run.log")});
  without.processor.Process();
  EXPECT_FALSE(without.processor.Succeeded());
  // Without a database, the script error is the first thing logged.
  EXPECT_EQ(LogLines(dir.File("run.log")).front(),
            "[error]\tcan not execute sql file, check your parameter sql/source_sql/dest_sql.");
}

TEST(CommandLine, InputsAreNeverUsedAsTheLogFile) {
  TempDir dir;
  const std::string session = Session(dir, "s.xlf");
  const std::string workbook_bytes("\xD0\xCF\x11\xE0rest of a workbook", 22);
  WriteFile(dir.File("book.xls"), workbook_bytes);
  // One log path names the session through "/./", and the other is an existing workbook. Each must
  // come through the run byte for byte unchanged.
  for (const std::string& log : {dir.path() + "/./s.xlf", dir.File("book.xls")}) {
    SCOPED_TRACE(log);
    const std::string before = ReadFile(log);
    CmdRun run({"session=" + session, "logfile=" + log});
    run.processor.Process();
    EXPECT_FALSE(run.processor.Succeeded());
    EXPECT_EQ(ReadFile(log), before);
  }
}

}  // namespace
}  // namespace vellutab
