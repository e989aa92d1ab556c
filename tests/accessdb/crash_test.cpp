#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "accessdb/storage/database.h"
#include "accessdb/tools/read_check.h"
#include "mdb_reader_check.h"
#include "sample_files.h"

namespace vellutab::accessdb {
namespace {

// A writer process is killed at random moments while it inserts rows in committed groups; after
// every kill the file must hold exactly the groups whose commit had returned (or, when the kill
// came between a commit and its report, one more), every group whole, and still read cleanly.
// It is checked without any writable open: our read-only open puts a crashed commit right, and
// then a reader that knows nothing of our journal reads the same rows.
constexpr const char* kTable = "Table1";
constexpr int kRowsPerGroup = 25;

Value Text(const std::string& text) {
  Value value;
  value.kind = ValueKind::kText;
  value.bytes = text;
  return value;
}

// Row i of group g: ("g", "i", a filler that makes groups span pages).
std::vector<Value> GroupRow(std::uint32_t group, int i) {
  return {Text(std::to_string(group)), Text(std::to_string(i)),
          Text(std::string(20 + (group + static_cast<std::uint32_t>(i)) % 30, 'a' + i % 26))};
}

std::vector<std::vector<Value>> ReadRows(Database& database) {
  std::vector<std::vector<Value>> rows;
  auto table = database.OpenTable(kTable);
  for (auto cursor = table->Scan(); cursor.Next();)
    rows.push_back(cursor.Row());
  return rows;
}

[[noreturn]] void InsertGroupsUntilKilled(const std::string& path, int report) {
  try {
    auto database = Database::OpenForWriting(path);
    auto group = static_cast<std::uint32_t>(ReadRows(*database).size() / kRowsPerGroup);
    for (++group;; ++group) {
      for (int i = 0; i < kRowsPerGroup; ++i)
        database->InsertRow(kTable, GroupRow(group, i));
      database->Commit();
      if (::write(report, &group, sizeof group) != sizeof group) ::_exit(3);
    }
  } catch (...) {
    ::_exit(2);
  }
}

std::uint32_t LastReported(int report) {
  std::uint32_t last = 0;
  std::uint32_t value = 0;
  while (::read(report, &value, sizeof value) == sizeof value)
    last = value;
  return last;
}

TEST(CrashSafety, KilledWriterLeavesExactlyTheCommittedRows) {
  std::string sample = testing::SamplePath("queryTestV2003.mdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  testing::TempFolder folder;
  std::string path = folder.Copy(sample);

  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> delay_us(0, 20000);
  std::uniform_int_distribution<int> waits(0, 2);
  std::uint32_t committed = 0;
  for (int kill = 0; kill < 30; ++kill) {
    SCOPED_TRACE(kill);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_ends[0]);
      InsertGroupsUntilKilled(path, pipe_ends[1]);
    }
    ::close(pipe_ends[1]);
    // Waiting for a few reports first makes progress whatever the machine's speed; the random
    // delay after them lands the kill anywhere in the next commit or between commits.
    std::uint32_t reported = 0;
    for (int wait = waits(random); wait > 0; --wait) {
      std::uint32_t value = 0;
      if (::read(pipe_ends[0], &value, sizeof value) == sizeof value) reported = value;
    }
    ::usleep(static_cast<useconds_t>(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own, status " << status;
    reported = std::max(reported, LastReported(pipe_ends[0]));
    ::close(pipe_ends[0]);
    if (reported != 0) committed = reported;

    auto database = Database::Open(path);
    EXPECT_FALSE(database->ReadsThroughJournal());
    auto rows = ReadRows(*database);
    auto groups = static_cast<std::uint32_t>(rows.size() / kRowsPerGroup);
    EXPECT_EQ(rows.size() % kRowsPerGroup, 0u) << "a group is only partly there";
    EXPECT_TRUE(groups == committed || groups == committed + 1)
        << groups << " groups in the file, " << committed << " committed";
    committed = groups;
    std::vector<std::vector<Value>> expected;
    for (std::uint32_t g = 1; g <= groups; ++g) {
      for (int i = 0; i < kRowsPerGroup; ++i)
        expected.push_back(GroupRow(g, i));
    }
    EXPECT_TRUE(rows == expected) << "rows differ from the committed groups";
    EXPECT_EQ(database->OpenTable(kTable)->Definition().row_count, rows.size());
    EXPECT_NO_THROW(ReadEverything(*database));
    database.reset();
    if (kill % 10 == 9) testing::ExpectAgreesWithMdbReader(path);
    if (HasFailure()) break;
  }
  EXPECT_GT(committed, 0u);
}

}  // namespace
}  // namespace vellutab::accessdb
