/*
 * Tests of the logging layer. A TLogger formats each call as "[level]\tmessage" and hands it to
 * every appender whose threshold admits it. File appenders add a timestamp and CRLF, and memory
 * appenders trim to a size limit only at periodic checks. Named loggers come from a
 * case-insensitive registry. Two process-wide facilities also ride on the Global logger: a
 * diagnostic capture and an interactive error log that reports its first error once.
 */
#include "log/log.h"

#include <regex>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::ReadFile;
using testing::TempDir;

// Records the lines it is given.
class RecordingAppender : public TLogAppender {
 public:
  // The logger has already added the "[level]\t" prefix by the time a line arrives here, so the
  // recorded lines show exactly what appenders receive.
  void Append(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// With an error threshold the Info call never reaches the file, so regex_match over the whole file
// proves it holds a single line: bracketed stamp with millisecond field, level prefix, tab,
// message, CRLF.
TEST(Log, FileLineIsStampPrefixTabAndMessage) {
  TempDir dir;
  TFileLogAppender appender(dir.File("exception.log"));
  appender.SetThresholdError();
  TLogger logger;
  logger.AddAppender(appender);
  logger.Info("not an error");
  logger.Error("Disk full");
  const std::regex line(
      R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] \[error\]\tDisk full\r\n)");
  EXPECT_TRUE(std::regex_match(ReadFile(dir.File("exception.log")), line))
      << ReadFile(dir.File("exception.log"));
}

// The first appender has no threshold set and so receives every level. The second drops only
// Debug.
TEST(Log, PrefixesAndThresholds) {
  RecordingAppender all;
  RecordingAppender info_and_up;
  info_and_up.SetThresholdInfo();
  TLogger logger;
  logger.AddAppender(all);
  logger.AddAppender(info_and_up);
  logger.Debug("d");
  logger.Info("i");
  logger.Log(TLogLevel::Warn, "w");
  logger.Error("e");
  logger.Log(TLogLevel::Fatal, "f");
  // A level outside the enum is written with the "[debug]" prefix, yet the Info threshold still
  // lets it through, as the second expectation shows.
  logger.Log(static_cast<TLogLevel>(200), "x");
  EXPECT_EQ(all.lines, (std::vector<std::string>{"[debug]\td", "[info]\ti", "[warn]\tw",
                                                 "[error]\te", "[fatal]\tf", "[debug]\tx"}));
  EXPECT_EQ(info_and_up.lines, (std::vector<std::string>{"[info]\ti", "[warn]\tw", "[error]\te",
                                                         "[fatal]\tf", "[debug]\tx"}));
}

// An empty file name makes Append a no-op without error, while a path whose folder does not exist
// raises Error on the first Append.
TEST(Log, EmptyFileNameWritesNothingAndMissingFolderRaises) {
  TempDir dir;
  TFileLogAppender nowhere("");
  EXPECT_NO_THROW(nowhere.Append("[info]\tx"));
  TFileLogAppender missing(dir.File("no-such-folder/run.log"));
  EXPECT_THROW(missing.Append("[info]\tx"), Error);
}

// The limit is 1024 characters. A thousand 100-character messages exceed it without being trimmed,
// because the size is only checked on every 1001st append. That check cuts the text back to
// exactly 1024 characters with a "......" head.
TEST(Log, MemoryAppenderTrimsOnlyOnEvery1001stAppend) {
  TMemoryLogAppender appender(1024);
  const std::string message(100, 'm');
  for (int i = 0; i < 1000; ++i)
    appender.Append(message);
  EXPECT_EQ(appender.Lines().size(), 1000U);  // between checks the text grows past the limit
  appender.Append(message);
  const std::string text = appender.GetText();
  ASSERT_EQ(text.size(), 1024U);
  EXPECT_EQ(text.substr(0, 6), "......");
  // 102 characters are the 100 'm' characters plus the CRLF, so the newest line survives the trim
  // intact.
  EXPECT_EQ(text.substr(text.size() - 102), message + "\r\n");
}

// Built without a limit, the appender keeps all 1500 lines even past the point where a limited one
// would trim. Clear empties its text.
TEST(Log, UnlimitedMemoryAppenderKeepsEverything) {
  TMemoryLogAppender appender;
  for (int i = 0; i < 1500; ++i)
    appender.Append("x");
  EXPECT_EQ(appender.Lines().size(), 1500U);
  appender.Clear();
  EXPECT_EQ(appender.GetText(), "");
}

// GetLogger with no name returns the same object as "global", in any letter case, and different
// names give distinct loggers.
TEST(Log, LoggersAreFoundByNameInAnyCase) {
  EXPECT_EQ(&GetLogger("GLOBAL"), &GetLogger("Global"));
  EXPECT_EQ(&GetLogger(), &GetLogger("global"));
  EXPECT_EQ(&GetLogger("CmdLine"), &GetLogger("cmdline"));
  EXPECT_NE(&GetLogger("cmdline"), &GetLogger("Global"));
}

// Diagnostics hold Global's lines of every level, debug included, but not lines of other loggers.
// ClearDiagnostics empties both that text and the set of logged files.
TEST(Log, DiagnosticsKeepEverythingOfGlobalAndTheLoggedFiles) {
  ClearDiagnostics();
  GetLogger().Debug("TGridDataConverter.Init DataReader.Open");
  GetLogger("cmdline").Info("not on Global");
  EXPECT_NE(GetDiagnosticText().find("[debug]\tTGridDataConverter.Init DataReader.Open"),
            std::string::npos);
  EXPECT_EQ(GetDiagnosticText().find("not on Global"), std::string::npos);
  AddLoggedFile("/data/book.xls");
  EXPECT_TRUE(IsFileLogged("/data/book.xls"));
  ClearDiagnostics();
  EXPECT_FALSE(IsFileLogged("/data/book.xls"));
  EXPECT_EQ(GetDiagnosticText(), "");
}

// HasErrors is false until StartInteractiveErrorLog, and Info lines never count as errors. After
// the first report, a second ReportIfErrors stays silent. Once the log is stopped, new errors no
// longer count.
TEST(Log, InteractiveErrorsAreReportedOnceAndOnlyWhenPresent) {
  std::vector<std::string> reports;
  SetErrorReportHandler([&](const std::string& message) { reports.push_back(message); });
  EXPECT_FALSE(HasErrors());  // no interactive log outside the interactive program
  StartInteractiveErrorLog();
  GetLogger().Info("information is not an error");
  ReportIfErrors("Convert Has Exception.");
  EXPECT_TRUE(reports.empty());
  GetLogger().Error("boom");
  EXPECT_TRUE(HasErrors());
  ReportIfErrors("Convert Has Exception.");
  ReportIfErrors("Convert Has Exception.");
  EXPECT_EQ(reports, std::vector<std::string>{"Convert Has Exception."});
  StopInteractiveErrorLog();
  // The handler captures the local vector by reference, so it must be removed before the test
  // returns or a later report would write to a destroyed object.
  SetErrorReportHandler(nullptr);
  GetLogger().Error("after the window closed");
  EXPECT_FALSE(HasErrors());
}

}  // namespace
}  // namespace vellutab
