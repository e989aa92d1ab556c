// The command line's own messages, through the built program with a real database: what each
// failure writes to the log and to standard error, and the exit code; workspaces, SQL scripts
// and runs without a log file.

#include <filesystem>
#include <fstream>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "end_to_end_fixture.h"

namespace vellutab::end_to_end {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Matcher;
using testing::ReadFile;
using ::testing::StartsWith;
using testing::WriteFile;

// A run that cannot do what it was asked: the log it leaves, line by line, and the error text
// that also reaches standard error. Every such run ends with exit code 1.
struct FailedRun {
  const char* what;
  std::vector<std::string> args;
  std::vector<Matcher<std::string>> log;
  std::string error;
};

TEST_F(EndToEnd, EveryCommandLineFailureIsLoggedAndEndsWithExitCodeOne) {
  Book("w.xlsx", {SaleRow(1, "One", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a"))});
  Session("up.XLF", "w.xlsx", 0);
  WriteFile(dir_.File("plain.xlf"), "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\n");
  WriteFile(dir_.File("bad.sql"), "insert into Missing values (1);\r\n");
  const std::string no_logon = "Can not logon Target DB, no cmd params, no ini values.";
  const std::string no_target =
      "can not execute sql file, check your parameter sql/source_sql/dest_sql.";
  const std::vector<FailedRun> runs = {
      {"missing workspace",
       {"database=db.mdb", "workspace=none.txt"},
       {"[error]\tworkspace file: none.txt not exists."},
       "workspace file: none.txt not exists."},
      {"missing session",
       {"database=db.mdb", "session=none.xlf"},
       {"[error]\tsession file: none.xlf not exists."},
       "session file: none.xlf not exists."},
      {"extension in upper case",
       {"database=db.mdb", "session=up.XLF"},
       {"[info]\tup.XLF", "[error]\tinvalid session file: up.XLF"},
       "invalid session file: up.XLF"},
      {"script for the source database, which there never is",
       {"database=db.mdb", "source_sql=bad.sql"},
       {"[error]\t" + no_target},
       no_target},
      {"script that fails",
       {"database=db.mdb", "dest_sql=bad.sql"},
       {"[info]\tstart execute sql.", "[info]\tinsert into Missing values (1);", "",
        AllOf(StartsWith("[error]\texception: "), HasSubstr("Missing")),
        "[info]\tend execute sql."},
       "exception: "},
      {"session without a TargetDB section, no connection arguments",
       {"session=plain.xlf"},
       {"[error]\t" + no_logon},
       no_logon},
      {"a user name alone is no connection argument",
       {"session=plain.xlf", "access_username=Admin"},
       {"[error]\t" + no_logon},
       no_logon},
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].what);
    const std::string log = "run" + std::to_string(i) + ".log";
    std::vector<std::string> args = runs[i].args;
    args.push_back("logfile=" + log);
    EXPECT_EQ(RunProgram(dir_.path(), args, dir_.File("stderr.txt")), 1);
    EXPECT_THAT(LogLines(dir_.File(log)), ElementsAreArray(runs[i].log)) << Log(log);
    EXPECT_THAT(ReadFile(dir_.File("stderr.txt")), HasSubstr(runs[i].error));
  }
  EXPECT_THAT(Rows(), IsEmpty());  // none of them converted anything
}

TEST_F(EndToEnd, WorkspaceRunsItsLinesPastAnEmptyOneAndTheSessionArgumentOnlyConnects) {
  // The sessions of the workspace have no connection; the session argument has one and a load
  // of its own, which must not run.
  for (const char* name : {"w1", "w2", "t"}) {
    const double id = name[0] == 't' ? 9 : name[1] - '0';
    Book(std::string(name) + ".xlsx",
         {SaleRow(id, name, 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a"))});
    const std::string session = Session(std::string(name) + ".xlf", std::string(name) + ".xlsx", 0);
    if (name[0] == 't') continue;
    const std::string text = ReadFile(dir_.File(session));
    WriteFile(dir_.File(session), text.substr(0, text.find("[TargetDB]")));
  }
  WriteFile(dir_.File("ws.txt"), "w1.xlf\r\n\r\nw2.xlf\r\n");
  EXPECT_EQ(RunProgram(dir_.path(), {"workspace=ws.txt", "session=t.xlf", "logfile=ws.log"}), 1);
  const std::vector<std::string> lines = LogLines(dir_.File("ws.log"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "[info]\tws.txt");
  EXPECT_THAT(lines, ::testing::Contains("[error]\tsession file:  not exists.")) << Log("ws.log");
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 2u) << Log("ws.log");
  EXPECT_THAT(rows[0], StartsWith("1,\"w1\","));
  EXPECT_THAT(rows[1], StartsWith("2,\"w2\","));
}

// A log file that is one of the run's inputs, or that cannot be written: said on standard error,
// the input left as it was, exit code 1.
TEST_F(EndToEnd, LogFilesThatCannotBeUsedAreReportedOnStandardError) {
  Book("w.xlsx", {SaleRow(1, "One", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a"))});
  Session("w.xlf", "w.xlsx", 1);  // Replace, so that every run loads the row cleanly
  WriteFile(dir_.File("count.sql"), "select count(*) from [Sales];\r\n");
  WriteFile(dir_.File("ws.txt"), "w.xlf\r\n");
  struct Case {
    const char* log;
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {"w.xlf", {"session=w.xlf"}, "w.xlf is an input of this run, not a log file"},
      {"w.xlsx", {"session=w.xlf"}, "w.xlsx is an input of this run, not a log file"},
      {"ws.txt", {"workspace=ws.txt", "database=db.mdb"}, "ws.txt is an input of this run"},
      {"count.sql", {"database=db.mdb", "sql=count.sql"}, "count.sql is an input of this run"},
      {"db.mdb", {"database=db.mdb", "sql=count.sql"}, "db.mdb is an input of this run"},
      {"no/such/folder.log",
       {"database=db.mdb", "sql=count.sql"},
       "cannot write the log file no/such/folder.log\n"},
  };
  for (const auto& run : cases) {
    SCOPED_TRACE(run.log);
    const std::string before = ReadFile(dir_.File(run.log));
    std::vector<std::string> args = run.args;
    args.push_back(std::string("logfile=") + run.log);
    EXPECT_EQ(RunProgram(dir_.path(), args, dir_.File("stderr.txt")), 1);
    const std::string said = ReadFile(dir_.File("stderr.txt"));
    EXPECT_THAT(said, HasSubstr(run.error));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;  // one diagnostic line
    EXPECT_TRUE(ReadFile(dir_.File(run.log)) == before);  // (a database would not print well)
  }
  // A refused log does not stop the run: the session loaded its workbook.
  EXPECT_EQ(Rows().size(), 1u);
}

// The files in `folder` and below, but for the per-user settings, which record the session run.
std::set<std::string> FilesUnder(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = std::filesystem::relative(entry.path(), folder).string();
    if (entry.is_regular_file() && !name.starts_with("home/.config/")) files.insert(name);
  }
  return files;
}

// An SQL file instead of the database must never take the place of a file the run reads, nor
// write through a link or into a device: refused before any file is renamed or written.
TEST_F(EndToEnd, AnSqlOutputFileNeverReplacesAnInputALinkOrADevice) {
  Book("w.xlsx", {SaleRow(1, "One", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a"))});
  WriteFile(dir_.File("kept.txt"), "kept");
  std::filesystem::create_symlink(dir_.File("kept.txt"), dir_.File("link.sql"));
  std::filesystem::create_directories(dir_.File("folder.sql"));
  ASSERT_EQ(std::system(("mkfifo " + Quote(dir_.File("fifo.sql"))).c_str()), 0);
  const std::string session = Session("s.xlf", "w.xlsx", 0);
  const std::string text = ReadFile(dir_.File(session));
  const std::string db_before = ReadFile(dir_.File("db.mdb"));
  struct Case {
    const char* target;
    const char* why;
  };
  const Case cases[] = {
      {"db.mdb", "it is an Access database"},
      {"w.xlsx", "it is one of the files this run reads"},
      {"s.xlf", "it is one of the files this run reads"},
      {"link.sql", "it is a symbolic link"},
      {"folder.sql", "it is not a regular file"},
      {"fifo.sql", "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::string with_sql = text;
    with_sql.insert(with_sql.find("[TargetDB]"), std::string("SaveToSqlFile=") + c.target + "\r\n");
    WriteFile(dir_.File(session), with_sql);
    std::set<std::string> files_before = FilesUnder(dir_.path());
    files_before.erase("stderr.txt");
    EXPECT_EQ(RunProgram(dir_.path(), {"session=" + session}, dir_.File("stderr.txt")), 1);
    EXPECT_THAT(ReadFile(dir_.File("stderr.txt")),
                HasSubstr(std::string("is not written: ") + c.why));
    std::set<std::string> files_after = FilesUnder(dir_.path());
    files_after.erase("stderr.txt");
    files_after.erase("s_bad.csv");
    EXPECT_EQ(files_after, files_before);
    EXPECT_EQ(ReadFile(dir_.File("kept.txt")), "kept");
    EXPECT_EQ(ReadFile(dir_.File("w.xlsx")).substr(0, 4), "PK\x03\x04");
  }
  EXPECT_TRUE(ReadFile(dir_.File("db.mdb")) == db_before);
}

TEST_F(EndToEnd, WithoutLogfileNoLogIsWrittenButTheBadRecordFileIs) {
  Book("r.xlsx",
       {SaleRow(1, "Ok", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a")),
        SaleRow(2, "Bad", 1, 1, 1, std::string("01/01/2021"), "Maybe", std::string("a"))});
  Session("r.xlf", "r.xlsx", 0);
  std::set<std::string> expected = FilesUnder(dir_.path());
  EXPECT_EQ(RunProgram(dir_.path(), {"session=r.xlf"}), 1);
  expected.insert("r_bad.csv");
  EXPECT_EQ(FilesUnder(dir_.path()), expected);
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(EndToEnd, SqlScriptOfSeveralStatementsReachesTheDatabase) {
  const std::string script =
      "create table [People] ([Id] Long, [Name] Text(20));\r\n"
      "insert into [People] values (1, 'semi;colon');\r\n"
      "insert into [People] values (2, 'O''Brien');\r\n"
      "insert into [People] values (3, 'three');\r\n"
      "update [People] set [Name] = 'changed' where [Id] = 3;\r\n";
  WriteFile(dir_.File("people.sql"), script);
  EXPECT_EQ(RunProgram(dir_.path(), {"database=db.mdb", "sql=people.sql", "logfile=people.log"}), 0)
      << Log("people.log");
  EXPECT_THAT(Rows("People"),
              ElementsAreArray({"1,\"semi;colon\"", "2,\"O'Brien\"", "3,\"changed\""}));
  // The whole script is logged between the start and the end line.
  const std::vector<std::string> lines = LogLines(dir_.File("people.log"));
  ASSERT_EQ(lines.size(), 8u) << Log("people.log");
  EXPECT_EQ(lines[1], "[info]\tcreate table [People] ([Id] Long, [Name] Text(20));");
  EXPECT_EQ(lines[5], "update [People] set [Name] = 'changed' where [Id] = 3;");
  EXPECT_EQ(lines[7], "[info]\tend execute sql.");
  if (std::system("command -v mdb-export >/dev/null 2>&1") == 0) {
    const std::string exported = dir_.File("people.csv");
    std::system(
        ("mdb-export " + Quote(dir_.File("db.mdb")) + " People > " + Quote(exported)).c_str());
    EXPECT_EQ(ReadFile(exported), "Id,Name\n1,\"semi;colon\"\n2,\"O'Brien\"\n3,\"changed\"\n");
  }
}

}  // namespace
}  // namespace vellutab::end_to_end
