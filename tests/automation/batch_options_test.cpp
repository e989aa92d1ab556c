/*
 * Checks the batch-file side of the automation. ShellQuote and BatchScriptText must turn a
 * program, session and log path into a /bin/sh script whose words reach the program unexpanded.
 * BatchFileNamesForSession derives the log and batch names from a session name.
 * TLogonBatchOptions::Check reports the first thing that blocks a run, and WriteFile stores the
 * connection in the session file and writes the script. Check and WriteFile read the logon option
 * through the TargetOption pointer, so each test keeps its TAccessDBLogonOption alive while the
 * options are used.
 */
#include "automation/batch_options.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "database/logon/access_logon_option.h"
#include "platform/error.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

// One script case: a label that also names the test, plus the session and log paths fed to
// BatchScriptText.
struct ScriptCase {
  const char* what;
  const char* session;
  const char* log;
  const char* line;  // the command line the script holds
};

class BatchScriptText : public ::testing::TestWithParam<ScriptCase> {};

// The expected text is the shebang line, then exec followed by the program, the session word and
// the logfile word, each in single quotes, so a blank inside a path splits nothing.
TEST_P(BatchScriptText, QuotesEveryWordSoTheShellExpandsNothing) {
  const ScriptCase& c = GetParam();
  EXPECT_EQ(vellutab::BatchScriptText("/opt/vellutab/bin/vellutab", "session", c.session, c.log),
            std::string("#!/bin/sh\nexec '/opt/vellutab/bin/vellutab' ") + c.line + "\n");
}

// Each single quote in a path becomes '\'' (close the quote, an escaped quote, reopen), so "it's"
// turns into 'it'\''s'; $(...), backticks, $VAR, double quotes, backslashes and line breaks stay
// literal inside single quotes, and an empty log still gives its own word.
INSTANTIATE_TEST_SUITE_P(
    Paths, BatchScriptText,
    ::testing::Values(ScriptCase{"plain", "/home/ann/load.xlf", "/home/ann/load.log",
                                 "'session=/home/ann/load.xlf' 'logfile=/home/ann/load.log'"},
                      ScriptCase{"blanks", "/home/ann/my loads/a b.xlf", "/tmp/x y.log",
                                 "'session=/home/ann/my loads/a b.xlf' 'logfile=/tmp/x y.log'"},
                      ScriptCase{"single quotes", "/d/it's.xlf", "/d/''.log",
                                 R"('session=/d/it'\''s.xlf' 'logfile=/d/'\'''\''.log')"},
                      ScriptCase{"substitutions", "/d/$(rm -rf ~)`id`$HOME.xlf", "/d/\"a\";b.log",
                                 R"('session=/d/$(rm -rf ~)`id`$HOME.xlf' 'logfile=/d/"a";b.log')"},
                      ScriptCase{"backslashes and line breaks", "/d/a\\'\nb.xlf", "/d/\\n.log",
                                 "'session=/d/a\\'\\''\nb.xlf' 'logfile=/d/\\n.log'"},
                      ScriptCase{"empty log", "s.xlf", "", "'session=s.xlf' 'logfile='"}),
    [](const auto& test_param) {
      // Parameter labels become gtest test names, which may not hold blanks, so "single quotes" is
      // turned into "single_quotes".
      std::string name = test_param.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// Even the empty string gives a word, ''; a lone quote gives ''\'''; double quote, dollar,
// backtick and backslash pass through untouched.
TEST(ShellQuote, WrapsTheTextAndEscapesOnlySingleQuotes) {
  EXPECT_EQ(ShellQuote(""), "''");
  EXPECT_EQ(ShellQuote("'"), R"(''\''')");
  EXPECT_EQ(ShellQuote("a\"$`\\b"), "'a\"$`\\b'");
}

struct PresetCase {
  const char* session;
  const char* log;
  const char* batch;
};

class BatchFileNamesForSession : public ::testing::TestWithParam<PresetCase> {};

// The third case shows that the first ".xlf" is replaced even when it sits in a folder name,
// leaving the file's own extension alone; an upper-case extension still matches, and a name
// without one gets ".log" and ".bat" appended.
TEST_P(BatchFileNamesForSession, ReplaceTheFirstOccurrenceOfTheExtension) {
  const PresetCase& c = GetParam();
  const TBatchFileNames names = vellutab::BatchFileNamesForSession(c.session);
  EXPECT_EQ(names.LogFile, c.log);
  EXPECT_EQ(names.BatchFile, c.batch);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, BatchFileNamesForSession,
    ::testing::Values(PresetCase{"/data/load.xlf", "/data/load.log", "/data/load.bat"},
                      PresetCase{"/data/a.b/load", "/data/a.b/load.log", "/data/a.b/load.bat"},
                      PresetCase{"/x.xlf.d/load.xlf", "/x.log.d/load.xlf", "/x.bat.d/load.xlf"},
                      PresetCase{"load.XLF", "load.log", "load.bat"}));

struct CheckCase {
  const char* session;
  const char* log;
  const char* batch;
  const char* error;  // empty: the check passes
};

class BatchOptionsCheck : public ::testing::TestWithParam<CheckCase> {};

// The database file exists, so only the names can fail; with all three names empty the session
// name is the one reported, so its check comes first.
TEST_P(BatchOptionsCheck, NamesTheFirstMissingFile) {
  const CheckCase& c = GetParam();
  testing::TempDir dir;
  testing::WriteFile(dir.File("db.mdb"), "");
  TAccessDBLogonOption target;
  target.Database = dir.File("db.mdb");
  TLogonBatchOptions options;
  options.TargetOption = &target;
  options.SessionFile = c.session;
  options.LogFile = c.log;
  options.BatchFile = c.batch;
  EXPECT_EQ(options.Check(), std::string(c.error).empty());
  EXPECT_EQ(options.ErrorMessage, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Names, BatchOptionsCheck,
    ::testing::Values(CheckCase{"s.xlf", "s.log", "s.sh", ""},
                      CheckCase{"", "", "", "Please enter sessoin file name."},
                      CheckCase{"s.xlf", "", "s.sh", "Please enter log file name."},
                      CheckCase{"s.xlf", "s.log", "", "Please enter batch file name."}));

// The connection is checked before any name: every name is left empty, yet the message names the
// missing database.
TEST(BatchOptionsCheck, AConnectionThatCannotLogOnComesFirst) {
  TAccessDBLogonOption target;
  target.Database = "/nonexistent/db.mdb";
  TLogonBatchOptions options;
  options.TargetOption = &target;
  EXPECT_FALSE(options.Check());
  EXPECT_EQ(options.ErrorMessage, "File /nonexistent/db.mdb not exists.");
}

// Masks st_mode down to the permission bits (07777) so 0600 and 0700 compare directly; a failed
// stat is reported with its path.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Both files start at 0644 so the test can see WriteFile narrow them to the owner.
TEST(BatchOptionsWriteFile, StoresTheConnectionInTheSessionAndKeepsThePasswordOutOfTheScript) {
  testing::TempDir dir;
  const std::string session = dir.File("load.xlf");
  const std::string script = dir.File("load.sh");
  testing::WriteFile(session, "[Load]\nSheet=Data\n");
  ::chmod(session.c_str(), 0644);
  // An older file of that name, readable by all, is replaced and made the owner's.
  testing::WriteFile(script, "old");
  ::chmod(script.c_str(), 0644);

  TAccessDBLogonOption target;
  target.Database = dir.File("db.mdb");
  target.Username = "ann";
  target.Password = "s3cret";
  TLogonBatchOptions options;
  options.TargetOption = &target;
  options.Program = "/usr/bin/vellutab";
  options.SessionFile = session;
  options.LogFile = dir.File("load.log");
  options.BatchFile = script;
  options.WriteFile();

  EXPECT_EQ(ModeOf(session), 0600);
  EXPECT_EQ(ModeOf(script), 0700);
  const std::string stored = testing::ReadFile(session);
  // The password must not appear as written in the session file, yet LoadFromIni reads it back
  // from the "TargetDB" section, so it is stored in a form other than its plain text.
  EXPECT_EQ(stored.find("s3cret"), std::string::npos) << stored;
  EXPECT_NE(stored.find("Sheet=Data"), std::string::npos) << stored;

  TAccessDBLogonOption read_back;
  read_back.LoadFromIni(session, "TargetDB");
  EXPECT_EQ(read_back.Database, target.Database);
  EXPECT_EQ(read_back.Username, "ann");
  EXPECT_EQ(read_back.Password, "s3cret");

  // The script holds only program, session and log words, so the password stays out of it.
  EXPECT_EQ(testing::ReadFile(script),
            vellutab::BatchScriptText("/usr/bin/vellutab", "session", session, options.LogFile));
}

// Writing into a folder that does not exist throws Error, and no batch file is left at that path.
TEST(BatchOptionsWriteFile, AFolderThatIsMissingIsTheFileSystemsError) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("load.xlf"), "");
  TAccessDBLogonOption target;
  target.Database = dir.File("db.mdb");
  TLogonBatchOptions options;
  options.TargetOption = &target;
  options.Program = "/usr/bin/vellutab";
  options.SessionFile = dir.File("load.xlf");
  options.LogFile = dir.File("load.log");
  options.BatchFile = dir.File("missing/load.sh");
  EXPECT_THROW(options.WriteFile(), Error);
  EXPECT_FALSE(std::ifstream(options.BatchFile).good());
}

}  // namespace
}  // namespace vellutab
