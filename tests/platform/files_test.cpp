/*
 * Tests for the file helpers in vellutab::files, each using a fresh temporary folder. Most helpers
 * report failure as a message string that is empty on success. WriteFileAtomic throws Error
 * instead.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/error.h"
#include "support/temp_dir.h"

namespace vellutab::files {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(Files, CreateOrEmptyWritesOneEmptyLineOrReturnsTheError) {
  TempDir dir;
  WriteFile(dir.File("a.txt"), "old content");
  // An empty message means success. The old content is replaced by a single CRLF line.
  EXPECT_EQ(CreateOrEmptyFile(dir.File("a.txt")), "");
  EXPECT_EQ(ReadFile(dir.File("a.txt")), "\r\n");
  // A missing parent folder is not created; the call returns a message instead.
  EXPECT_NE(CreateOrEmptyFile(dir.File("missing/a.txt")), "");
}

TEST(Files, WritabilityCheckNeverChangesAFile) {
  TempDir dir;
  WriteFile(dir.File("bad.csv"), "last run's rows");
  // The check succeeds for an existing file and for a new name in an existing folder, yet leaves
  // the old contents untouched and creates no file.
  EXPECT_TRUE(CanWriteFile(dir.File("bad.csv")));
  EXPECT_EQ(ReadFile(dir.File("bad.csv")), "last run's rows");
  EXPECT_TRUE(CanWriteFile(dir.File("new.csv")));
  EXPECT_FALSE(FileExists(dir.File("new.csv")));
  EXPECT_FALSE(CanWriteFile(dir.File("missing/new.csv")));
}

TEST(Files, MoveNeverReplacesAnExistingTarget) {
  TempDir dir;
  WriteFile(dir.File("a.xls"), "source");
  WriteFile(dir.File("b.xls"), "target");
  // The target exists, so the move fails and both files keep their contents.
  EXPECT_NE(MoveFileNoReplace(dir.File("a.xls"), dir.File("b.xls")), "");
  EXPECT_EQ(ReadFile(dir.File("a.xls")), "source");
  EXPECT_EQ(ReadFile(dir.File("b.xls")), "target");
  EXPECT_EQ(MoveFileNoReplace(dir.File("a.xls"), dir.File("c.xls")), "");
  EXPECT_FALSE(FileExists(dir.File("a.xls")));
  EXPECT_EQ(ReadFile(dir.File("c.xls")), "source");
}

TEST(Files, AtomicWriteKeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  const std::string path = dir.File("session.xlf");
  // The second write replaces a file created with 0600, and the stat check shows the old mode
  // survives; 0644 is not applied.
  WriteFileAtomic(path, "one", 0600);
  WriteFileAtomic(path, "two", 0644);
  EXPECT_EQ(ReadFile(path), "two");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777U, 0600U);
  // A missing folder throws, here with the default mode argument.
  EXPECT_THROW(WriteFileAtomic(dir.File("missing/x"), "x"), Error);
}

TEST(Files, SizeOfMissingFileIsUnknown) {
  TempDir dir;
  WriteFile(dir.File("f"), "12345");
  EXPECT_EQ(FileSize(dir.File("f")), 5U);
  // A missing file gives nullopt rather than zero.
  EXPECT_FALSE(FileSize(dir.File("none")).has_value());
}

}  // namespace
}  // namespace vellutab::files
