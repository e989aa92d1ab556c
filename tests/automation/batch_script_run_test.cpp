// A generated batch file run by the shell, as a timer would, against a real database.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "automation/batch_options.h"
#include "database/logon/access_logon_option.h"
#include "end_to_end_fixture.h"

namespace vellutab::end_to_end {
namespace {

using BatchScriptRun = EndToEnd;

// One name carries a single quote, double quotes, $(...), backticks, a semicolon and $HOME, and it
// is used for the session, log and batch file alike, so each of these must be quoted.
TEST_F(BatchScriptRun, AHostileSessionPathRunsTheSessionAndNothingElse) {
  // Each payload would leave a file named "pwned..." in the folder if the shell expanded it.
  const std::string name = "it's a \"load\" $(touch pwned1) `touch pwned2` ;touch pwned3 $HOME";
  Book("book.xlsx",
       {SaleRow(1, "Pen", 2, 1.5, 0.5, std::string("03/04/2020"), "Yes", std::string("x"))});
  const std::string session = dir_.File(Session(name + ".xlf", "book.xlsx", 0));

  TAccessDBLogonOption target;
  target.Database = dir_.File("db.mdb");
  target.UseUnicode = "True";
  TLogonBatchOptions options;
  options.TargetOption = &target;
  options.Program = VELLUTAB_PROGRAM;
  options.SessionFile = session;
  options.LogFile = dir_.File(name + ".log");
  options.BatchFile = dir_.File(name + ".sh");
  ASSERT_TRUE(options.Check()) << options.ErrorMessage;
  options.WriteFile();

  // Runs the script with sh from inside the temporary folder, so any payload the shell expanded
  // would create its pwned file there; HOME points at a fresh folder so a payload run under $HOME
  // is caught by the last check, and output is discarded because the log file is what the
  // assertions print.
  const std::string command =
      "cd " + Quote(dir_.path()) + " && mkdir -p home && HOME=" + Quote(dir_.File("home")) +
      " VELLUTAB_LOCALE=en-US sh " + Quote(options.BatchFile) + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << Log(name + ".log");

  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 1u) << Log(name + ".log");
  // One imported row, with the third number shown to four decimals, proves that the session itself
  // ran.
  EXPECT_TRUE(rows[0].starts_with("1,\"Pen\",2,1.5000,")) << rows[0];
  EXPECT_FALSE(Log(name + ".log").empty());
  for (const char* payload : {"pwned1", "pwned2", "pwned3", "home/pwned1"})
    EXPECT_FALSE(std::filesystem::exists(dir_.File(payload))) << payload;
}

}  // namespace
}  // namespace vellutab::end_to_end
