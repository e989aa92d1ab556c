/*
 * Runs whole convert sessions through TConvertSessionExecutor, with test doubles as source and
 * destination, and checks the log lines, the bad-record file and what the recording writer saw.
 * SessionRun builds a session from a convert type name, sends the log outputer to a file in a temp
 * folder, and wires executor, session and outputer together. Each test writes a CSV workbook or a
 * folder of them, points the source at it, calls Execute and reads the log back without its time
 * stamps. The cases cover clean runs, rejected rows, error limits, a full destination, early
 * failures, row selection, N-to-1 runs, failed commits, stopping, and message handling.
 */
#include "engine/session_executor.h"

#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "engine/ui_messages.h"
#include "model/session_factory.h"
#include "platform/code_page.h"
#include "support/session_doubles.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::ReadFile;
using testing::RecordingWriter;
using testing::TempDir;
using testing::TTestDestOptions;
using testing::TTestSourceOptions;
using testing::WriteFile;

// One session run from the command line's point of view: the log outputer writes to a file whose
// lines (without their time stamps) the tests compare.
class SessionRun {
 public:
  // Every run writes to table T with fields A and B, which match the columns Book writes, so a
  // test changes only what it needs.
  explicit SessionRun(const std::string& convert_type)
      : session_(SessionFactory().NewSession(TConvertTypeOptions::FromTypeName(convert_type))) {
    outputer_.SetLogFile(dir_.File("run.log"));
    executor_.SetSession(session_.get());
    executor_.SetOutputer(&outputer_);
    Dest().DestTable = "T";
    Dest().DestFields = {"A", "B"};
  }

  TTestSourceOptions& Source() {
    // The unchecked downcast assumes the session's source options are TTestSourceOptions; Dest
    // assumes the same for TTestDestOptions.
    return static_cast<TTestSourceOptions&>(*session_->SourceSetOptions->SourceOptions);
  }
  TTestDestOptions& Dest() {
    return static_cast<TTestDestOptions&>(*session_->DestSetOptions->DestOptions);
  }
  RecordingWriter& Writer() { return *Dest().writer; }
  TConvertSession& Session() { return *session_; }
  TConvertSessionExecutor& Executor() { return executor_; }
  const TempDir& Dir() const { return dir_; }

  // A workbook stand-in with the columns A and B.
  std::string Book(const std::string& name, const std::vector<std::string>& rows) {
    std::string text = "A,B\n";
    for (const std::string& row : rows)
      text += row + "\n";
    WriteFile(dir_.File(name), text);
    return dir_.File(name);
  }
  void UseBook(const std::string& path) {
    Source().SourceFile = path;
    // The structure is read right after the path changes, so the source knows its columns before
    // Execute checks them against the destination fields.
    Source().ReadSourceStructure();
  }
  void UseFolder(const std::string& folder) {
    auto& set = static_cast<TNItemSourceSetOptions&>(*session_->SourceSetOptions);
    static_cast<testing::TTestFolderChoice&>(*set.SetChoice).DataFolder = folder;
    // Loaded is called after DataFolder is set, so the choice takes its items from the new folder.
    set.SetChoice->Loaded();
  }

  bool Execute() { return executor_.Execute(); }

  // The log lines without their "[time stamp] " prefix; multi-line messages stay whole.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    // Matches a bracketed date and time with milliseconds, plus the space after it, only at the
    // start of a line.
    const std::regex stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] )");
    for (const std::string& line : codepage::SplitLines(ReadFile(dir_.File("run.log")))) {
      if (std::regex_search(line, stamp)) {
        lines.push_back(std::regex_replace(line, stamp, ""));
      } else if (!lines.empty()) {
        lines.back() += "\n" + line;
      }
    }
    return lines;
  }
  bool HasLine(const std::string& line) const {
    // Rereads the whole log on each call, so it also sees lines written since the last check.
    const auto lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

 private:
  TempDir dir_;
  std::unique_ptr<TConvertSession> session_;
  TLogConvertOutputer outputer_;
  TConvertSessionExecutor executor_;
};

TEST(SessionExecutor, CleanRunReportsStartRecordsAndTotals) {
  SessionRun run("ExcelToTable");
  run.UseBook(run.Book("book.csv", {"1,2", "3,4", "5,6"}));
  EXPECT_TRUE(run.Execute());
  // The expected lines fix the order: start, source, target, the progress line, the total, and the
  // end.
  EXPECT_EQ(run.Lines(),
            (std::vector<std::string>{"Start Convert", "From File: " + run.Dir().File("book.csv"),
                                      "To Table: T", "3 records    Elapsed: 00:00:00",
                                      "Total Convert Records: 3", "End Convert"}));
  EXPECT_EQ(run.Writer().committed.size(), 3U);
  EXPECT_EQ(run.Writer().before_work, 1);
  EXPECT_EQ(run.Writer().after_work, 1);
  EXPECT_EQ(run.Executor().SucceededNames, std::vector<std::string>{run.Dir().File("book.csv")});
  // No row was rejected, so no bad-record file is left next to the workbook.
  EXPECT_FALSE(std::filesystem::exists(run.Dir().File("book_bad.csv")));
}

TEST(SessionExecutor, RejectedRowsGoToTheBadFileAndTheEndLineCountsThem) {
  SessionRun run("ExcelToTable");
  // The previous run's bad-record file must survive as ".bak".
  WriteFile(run.Dir().File("book_bad.csv"), "previous");
  // Row 2 is rejected when it is written and row 4 when its value is set; both end up in the bad
  // file and neither is counted.
  run.UseBook(run.Book("book.csv", {"1,2", "bad,\"x\"", "5,6", "setbad,7"}));
  EXPECT_TRUE(run.Execute());
  EXPECT_TRUE(
      run.HasLine("Write Data Error, at:  Row 2\n"
                  "Col: 0  Value: bad  Length: 3\n"
                  "Col: 1  Value: \"x\"  Length: 3\n"
                  "\n"
                  "Rejected record"));
  EXPECT_TRUE(run.HasLine("Set Value Error, at  Row 4, Col: 0 [A], Value: setbad\nBad value"));
  EXPECT_TRUE(run.HasLine(
      "On record index 5, Please see the Bad File: " + run.Dir().File("book_bad.csv") + "."));
  EXPECT_TRUE(run.HasLine("2 records    Elapsed: 00:00:00.  2 rows can not convert."));
  EXPECT_TRUE(run.HasLine("Total Convert Records: 2"));
  // The bad file starts with a UTF-8 mark and the header, and each quote around x is doubled
  // inside its quoted field.
  EXPECT_EQ(ReadFile(run.Dir().File("book_bad.csv")),
            "\xEF\xBB\xBF\"A\",\"B\"\r\n\"bad\",\"\"\"x\"\"\"\r\n\"setbad\",\"7\"\r\n");
  // The earlier file was renamed with ".bak" before the new bad file was written over its name.
  EXPECT_EQ(ReadFile(run.Dir().File("book_bad.csv.bak")), "previous");
  EXPECT_EQ(run.Executor().FailedNames, std::vector<std::string>{run.Dir().File("book.csv")});

  // A clean run afterwards removes the bad-record file.
  run.UseBook(run.Book("book.csv", {"1,2"}));
  EXPECT_TRUE(run.Execute());
  EXPECT_FALSE(std::filesystem::exists(run.Dir().File("book_bad.csv")));
}

TEST(SessionExecutor, ErrorLimitEndsTheItem) {
  SessionRun run("ExcelToTable");
  // With one error allowed, the second bad row goes over the limit and ends the item; no row of it
  // is committed, not even the good rows after it.
  run.Session().MiscOptions->ErrorsToAllow = 1;
  run.UseBook(run.Book("book.csv", {"bad,1", "bad,2", "3,4", "5,6"}));
  EXPECT_TRUE(run.Execute());
  EXPECT_TRUE(run.HasLine("Maxinum error count (1) exceeded. "));
  EXPECT_TRUE(run.Writer().committed.empty());
  EXPECT_TRUE(run.HasLine("0 records    Elapsed: 00:00:00.  2 rows can not convert."));
}

TEST(SessionExecutor, FullDestinationEndsTheItemAndKeepsTheRowsBeforeIt) {
  SessionRun run("ExcelToTable");
  // The writer takes two records and refuses the third. That row goes to the bad file and the item
  // fails, yet AfterWork still runs once.
  run.Writer().room = 2;
  run.UseBook(run.Book("book.csv", {"1,2", "3,4", "5,6", "7,8", "9,10"}));
  EXPECT_TRUE(run.Execute());
  EXPECT_TRUE(run.HasLine("The destination is full. "));
  EXPECT_TRUE(run.HasLine("2 records    Elapsed: 00:00:00.  1 rows can not convert."));
  EXPECT_EQ(run.Writer().writes, 3);  // no record is offered after the refused one
  EXPECT_EQ(run.Writer().committed.size(), 2U);
  EXPECT_EQ(run.Writer().after_work, 1);
  EXPECT_EQ(ReadFile(run.Dir().File("book_bad.csv")), "\xEF\xBB\xBF\"A\",\"B\"\r\n\"5\",\"6\"\r\n");
  EXPECT_EQ(run.Executor().FailedNames, std::vector<std::string>{run.Dir().File("book.csv")});
}

TEST(SessionExecutor, ItemThatFailsInConfigOneOrPrepare) {
  struct Case {
    const char* name;
    std::function<void(SessionRun&)> arrange;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"log file is the workbook",
       [](SessionRun& run) { run.Session().MiscOptions->LogFile = run.Dir().File("./book.csv"); },
       {"Convert Failed", "ConvertSessionExecutor.Convert ConvertSession.ConfigOne(0) Exception",
        "Log File can not set to Source Data File."}},
      {"skip rows beyond the total",
       [](SessionRun& run) {
         // Skipping 2 of the 2 data rows leaves nothing to load, and the converter reports this as
         // an error.
         run.Session().RowsSelectOptions->LoadRowsType = "Part";
         run.Session().RowsSelectOptions->SkipRows = 2;
       },
       {"Convert Failed", "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
        "Error: Skip rows (2) >= Total rows (2)"}},
      {"more columns than fields",
       [](SessionRun& run) { run.Dest().DestFields = {"A"}; },
       {"Convert Failed", "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
        "ReadColumnCount: 2 > WriteColumnCount: 1, SourceOptions.SelectedColumnCount: 2, "
        "SourceOptions.OriginColumnCount: 2. "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRun run("ExcelToTable");
    run.UseBook(run.Book("book.csv", {"1,2", "3,4"}));
    c.arrange(run);
    EXPECT_TRUE(run.Execute());
    // Each case's own lines sit between the start line and the closing lines, which report a total
    // of zero and the end.
    std::vector<std::string> expected = {"Start Convert"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.insert(expected.end(), {"Total Convert Records: 0", "End Convert"});
    EXPECT_EQ(run.Lines(), expected);
    EXPECT_TRUE(run.Writer().committed.empty());
  }
}

TEST(SessionExecutor, RowSelectionConvertsTheChosenRowsOnly) {
  SessionRun run("ExcelToTable");
  // The lower-case "part" selects rows just as "Part" does above; skipping 1 row and loading 2
  // takes the second and third data rows.
  run.Session().RowsSelectOptions->LoadRowsType = "part";
  run.Session().RowsSelectOptions->SkipRows = 1;
  run.Session().RowsSelectOptions->LoadRows = 2;
  run.UseBook(run.Book("book.csv", {"1,a", "2,b", "3,c", "4,d"}));
  EXPECT_TRUE(run.Execute());
  EXPECT_EQ(run.Writer().committed,
            (std::vector<std::vector<std::string>>{{"2", "b"}, {"3", "c"}}));
}

TEST(SessionExecutor, NTo1StartsTheTableOnceAndFinishesItOnceWhenFirstAndLastItemsFail) {
  SessionRun run("ExcelSetToTable");
  std::filesystem::create_directory(run.Dir().File("in"));
  WriteFile(run.Dir().File("in/1.csv"), "BROKEN");
  run.Book("in/2.csv", {"1,2", "3,4"});
  WriteFile(run.Dir().File("in/3.csv"), "BROKEN");
  run.UseFolder(run.Dir().File("in"));
  EXPECT_TRUE(run.Execute());
  // The first and last files cannot be read, yet the shared table gets one BeforeWork, one item
  // commit and one AfterWork, and only the two rows of 2.csv are committed.
  EXPECT_EQ(run.Writer().before_work, 1);
  EXPECT_EQ(run.Writer().commit_item, 1);
  EXPECT_EQ(run.Writer().after_work, 1);
  EXPECT_EQ(run.Writer().committed.size(), 2U);
  const auto lines = run.Lines();
  // The summary is the last nine log lines; "Converted" also counts the files that failed.
  const std::vector<std::string> tail(lines.end() - 9, lines.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{
                "Total Convert Records: 2", "End Convert", "Total 3 files", "Converted 3 files",
                "Succeeded 1 files", "Failed (partly) 2 files",
                "Failed (partly) files:", run.Dir().File("in/1.csv"), run.Dir().File("in/3.csv")}));
}

// A commit that fails, the item's last one or one inside it, loses the rows since the commit
// before: the item fails, its rows are not counted and no record is read after the failure.
TEST(SessionExecutor, FailedCommitFailsTheItemAndItsRowsAreNotCounted) {
  for (const bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "commit inside the item" : "last commit");
    SessionRun run("ExcelToTable");
    run.UseBook(run.Book("book.csv", {"1,2", "3,4", "5,6"}));
    if (inside) {
      // The commit at the second write fails, so the third record is never written.
      run.Writer().fail_commit_at_write = 2;
    } else {
      // The final commit, made in AfterWork, fails after all three writes.
      run.Writer().fail_after_work = true;
    }
    EXPECT_TRUE(run.Execute());
    EXPECT_TRUE(run.HasLine(inside ? "On record index 2, Commit failed"
                                   : "On record index 4, Commit failed"));
    EXPECT_TRUE(run.HasLine("ConvertSessionExecutor.Convert GridDataConverter.Execute Exception"));
    EXPECT_TRUE(run.HasLine("Total Convert Records: 0"));
    EXPECT_EQ(run.Writer().writes, inside ? 2 : 3);
    EXPECT_EQ(run.Executor().FailedNames.size(), 1U);
    EXPECT_TRUE(run.Executor().SucceededNames.empty());
  }
}

TEST(SessionExecutor, StopDuringAnItemEndsTheRunAfterIt) {
  SessionRun run("ExcelSetToTable");
  std::filesystem::create_directory(run.Dir().File("in"));
  for (const char* name : {"in/1.csv", "in/2.csv", "in/3.csv", "in/4.csv"}) {
    run.Book(name, {"1,2", "3,4"});
  }
  run.UseFolder(run.Dir().File("in"));
  int writes = 0;
  run.Writer().on_write = [&] {
    // The third write is the first record of 2.csv, so the stop comes inside the second item.
    if (++writes == 3) run.Executor().Stop();  // the first record of the second item
  };
  EXPECT_TRUE(run.Execute());
  EXPECT_TRUE(run.HasLine("Stopped"));
  // Two files count as converted: 1.csv in full, and the stopped 2.csv, which is also listed as
  // failed.
  EXPECT_TRUE(run.HasLine("Converted 2 files"));
  EXPECT_TRUE(run.HasLine("Failed (partly) 1 files"));
  EXPECT_EQ(run.Executor().FailedNames, std::vector<std::string>{run.Dir().File("in/2.csv")});
  EXPECT_EQ(run.Writer().after_work, 1);  // the shared table is still finished
}

TEST(SessionExecutor, EveryRecordLetsTheInterfaceHandleItsMessages) {
  // The hook is a lambda without captures, so the counter has to be static; it is reset so that a
  // repeated run of the test starts from zero.
  static int calls = 0;
  calls = 0;
  SetProcessMessagesHook([] { ++calls; });
  SessionRun run("ExcelToTable");
  run.UseBook(run.Book("book.csv", {"1,2", "3,4", "5,6"}));
  EXPECT_TRUE(run.Execute());
  // The hook is cleared before the assertions so that no later test calls into this lambda.
  SetProcessMessagesHook(nullptr);
  // One call per record: three rows give three calls.
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace vellutab
