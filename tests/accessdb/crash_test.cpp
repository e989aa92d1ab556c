#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "accessdb/read_check.h"
#include "accessdb/storage/database.h"
#include "platform/files.h"
#include "sample_files.h"

namespace vellutab::accessdb {
namespace {

// A writer process is killed at random moments while it commits groups of page changes; after
// every kill the file must hold exactly the groups whose commit had returned (or, when the kill
// came between a commit and its report, one more) and still be a readable database.
//
// Group g rewrites kFixedPages pages after the original end with g and appends one page holding
// g, so a file holding G groups has original + kFixedPages + G pages.
constexpr PageNumber kFixedPages = 3;

void StampPage(Page& page, std::uint32_t group) {
  std::fill(page.bytes.begin(), page.bytes.end(), static_cast<std::uint8_t>(group));
  for (int i = 0; i < 4; ++i) {
    page.bytes[i] = static_cast<std::uint8_t>(group >> (8 * i));
    page.bytes[page.bytes.size() - 4 + i] = static_cast<std::uint8_t>(group >> (8 * i));
  }
}

bool PageHolds(const Page& page, std::uint32_t group) {
  Page expected;
  expected.bytes.resize(page.bytes.size());
  StampPage(expected, group);
  return expected.bytes == page.bytes;
}

std::uint32_t GroupsIn(Database& database, PageNumber original_pages) {
  PageNumber count = database.Pages().PageCount();
  return count <= original_pages ? 0 : count - original_pages - kFixedPages;
}

[[noreturn]] void WriteGroupsUntilKilled(const std::string& path, PageNumber original_pages,
                                         int report) {
  try {
    auto database = Database::OpenForWriting(path);
    PageCache& pages = database->Pages();
    for (std::uint32_t group = GroupsIn(*database, original_pages) + 1;; ++group) {
      if (group == 1) {
        for (PageNumber i = 0; i < kFixedPages; ++i)
          pages.Append();
      }
      for (PageNumber i = 0; i < kFixedPages; ++i)
        StampPage(pages.Modify(original_pages + i), group);
      StampPage(pages.Append(), group);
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

TEST(CrashSafety, KilledWriterLeavesExactlyTheCommittedGroups) {
  std::string sample = testing::SamplePath("testV2003.mdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  testing::TempFolder folder;
  std::string path = folder.Copy(sample);
  std::string original = files::ReadWholeFile(sample);
  const PageNumber original_pages = static_cast<PageNumber>(original.size() / 4096);

  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> delay_us(0, 40000);
  std::uint32_t committed = 0;
  bool saw_progress = false;
  for (int kill = 0; kill < 30; ++kill) {
    SCOPED_TRACE(kill);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_ends[0]);
      WriteGroupsUntilKilled(path, original_pages, pipe_ends[1]);
    }
    ::close(pipe_ends[1]);
    ::usleep(static_cast<useconds_t>(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own, status " << status;
    std::uint32_t reported = LastReported(pipe_ends[0]);
    ::close(pipe_ends[0]);
    if (reported != 0) committed = reported;

    auto database = Database::OpenForWriting(path);
    std::uint32_t groups = GroupsIn(*database, original_pages);
    EXPECT_TRUE(groups == committed || groups == committed + 1)
        << groups << " groups in the file, " << committed << " committed";
    saw_progress = saw_progress || groups > 0;
    committed = groups;
    for (PageNumber i = 0; groups > 0 && i < kFixedPages; ++i)
      EXPECT_TRUE(PageHolds(*database->Pages().Get(original_pages + i), groups));
    for (std::uint32_t g = 1; g <= groups; ++g)
      EXPECT_TRUE(PageHolds(*database->Pages().Get(original_pages + kFixedPages + g - 1), g));
    EXPECT_NO_THROW(ReadEverything(*database));
    database.reset();
    EXPECT_EQ(files::ReadWholeFile(path).substr(0, original.size()), original);
    if (HasFailure()) break;
  }
  EXPECT_TRUE(saw_progress);
}

}  // namespace
}  // namespace vellutab::accessdb
