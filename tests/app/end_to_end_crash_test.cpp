// Loads killed at random moments: afterwards the database, opened read-only only, holds whole
// groups of committed rows for every load type, and reads cleanly.

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "accessdb/schema.h"
#include "accessdb/tools/read_check.h"
#include "end_to_end_fixture.h"

namespace vellutab::end_to_end {
namespace {

constexpr int kRows = 4000;
constexpr int kGroup = 1000;  // rows per commit

// Starts the program on `session` in `folder` as RunProgram does, without waiting for it.
pid_t StartProgram(const std::string& folder, const std::string& session) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const std::string home = folder + "/home";
  if (::chdir(folder.c_str()) != 0) ::_exit(126);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("VELLUTAB_LOCALE", "en-US", 1);
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_CONFIG_HOME");
  const std::string argument = "session=" + session;
  ::execl(VELLUTAB_PROGRAM, VELLUTAB_PROGRAM, argument.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

std::vector<std::vector<workbook::Cell>> RowsNamed(const std::string& name) {
  std::vector<std::vector<workbook::Cell>> rows;
  for (int i = 1; i <= kRows; ++i) {
    rows.push_back(SaleRow(i, name, i % 100, 1.5, 0.25, std::string("01/01/2021"), "Yes",
                           std::string("note")));
  }
  return rows;
}

class CrashedLoad : public EndToEnd {
 protected:
  // The rows of Sales read through a read-only open (which rolls a crashed commit back), with the
  // names they hold: name -> count.
  std::map<std::string, int> NamesAfterCrash() {
    auto database = accessdb::Database::Open(dir_.File("db.mdb"));
    EXPECT_FALSE(database->ReadsThroughJournal());
    EXPECT_NO_THROW(accessdb::ReadEverything(*database));
    std::map<std::string, int> names;
    auto table = database->OpenTable("Sales");
    for (auto cursor = table->Scan(); cursor.Next();)
      ++names[cursor.Get(1).bytes];
    return names;
  }
};

TEST_F(CrashedLoad, EveryLoadTypeLeavesWholeCommittedGroups) {
  Book("old.xlsx", RowsNamed("old"));
  Book("new.xlsx", RowsNamed("new"));
  std::mt19937 random(20261214);
  for (const int load_type : {0, 1, 2, 3}) {
    SCOPED_TRACE("load type " + std::to_string(load_type));
    const std::string session =
        Session("t" + std::to_string(load_type) + ".xlf", "new.xlsx", load_type, "Id");
    // Measure one whole run so that the kills land anywhere in it.
    testing::WriteFile(dir_.File("empty.sql"), "delete from [Sales];\r\n");
    const auto prepare = [&] {
      ASSERT_EQ(RunProgram(dir_.path(), {"database=db.mdb", "dest_sql=empty.sql"}), 0);
      // Replace and Update start from a table of old rows; Append and Upsert from an empty one.
      if (load_type == 1 || load_type == 2) {
        ASSERT_EQ(RunProgram(dir_.path(), {"session=" + Session("fill.xlf", "old.xlsx", 0)}), 0);
      }
    };
    prepare();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RunProgram(dir_.path(), {"session=" + session}), 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
    std::uniform_int_distribution<long> delay_us(0, whole);
    for (int kill = 0; kill < 6; ++kill) {
      SCOPED_TRACE("kill " + std::to_string(kill));
      prepare();
      const pid_t child = StartProgram(dir_.path(), session);
      ASSERT_GT(child, 0);
      ::usleep(static_cast<useconds_t>(delay_us(random)));
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
      const std::map<std::string, int> names = NamesAfterCrash();
      const int fresh = names.contains("new") ? names.at("new") : 0;
      const int old = names.contains("old") ? names.at("old") : 0;
      EXPECT_TRUE(fresh % kGroup == 0 || fresh == kRows) << fresh << " new rows";
      if (load_type == 1) {
        EXPECT_TRUE((old == kRows && fresh == 0) || old == 0) << old << " old rows left";
      } else if (load_type == 2) {
        EXPECT_EQ(old + fresh, kRows);
      } else {
        EXPECT_EQ(old, 0);
      }
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace vellutab::end_to_end
