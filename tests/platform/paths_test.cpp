/*
 * Tests for the path helpers in vellutab::paths. They cover splitting file names, the
 * per-application data folder under XDG_DATA_HOME and its error on failure, and the documents
 * folder taken from the user-dirs file under XDG_CONFIG_HOME.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace vellutab::paths {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(Paths, AppNameDropsOnlyALowerCaseExe) {
  EXPECT_EQ(AppNameFromPath("/opt/x/vellutab"), "vellutab");
  // Only an exact lowercase ".exe" is dropped; "VELLUTAB.EXE" stays whole.
  EXPECT_EQ(AppNameFromPath("C:/x/Vellutab.exe"), "Vellutab");
  EXPECT_EQ(AppNameFromPath("/x/VELLUTAB.EXE"), "VELLUTAB.EXE");
}

TEST(Paths, FileNameParts) {
  EXPECT_EQ(ExtractFileName("/a/b/c.xlsx"), "c.xlsx");
  EXPECT_EQ(ExtractFilePath("/a/b/c.xlsx"), "/a/b/");
  // Only a dot in the file name itself marks an extension, so "b.d" in a folder does not count.
  // ChangeFileExt appends when there is none.
  EXPECT_EQ(ExtractFileExt("/a/b.d/c.tar.gz"), ".gz");
  EXPECT_EQ(ExtractFileExt("/a/b.d/c"), "");
  EXPECT_EQ(ChangeFileExt("/a/b.d/c", ".bak"), "/a/b.d/c.bak");
  EXPECT_EQ(ChangeFileExt("/a/s.xlf", ".xln"), "/a/s.xln");
  EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
}

TEST(Paths, ProductNameInAnyCaseIsOneDataFolder) {
  TempDir dir;
  ScopedEnv data("XDG_DATA_HOME", dir.path());
  // The product's name in any case maps to one lowercase folder, while other names keep their
  // case. The folder is created and returned with a trailing slash.
  EXPECT_EQ(AppDataDir("Vellutab"), dir.path() + "/vellutab/");
  EXPECT_EQ(AppDataDir("VELLUTAB"), AppDataDir("vellutab"));
  EXPECT_EQ(AppDataDir("Other"), dir.path() + "/Other/");
  EXPECT_TRUE(files::DirectoryExists(dir.path() + "/Other"));
}

TEST(Paths, UncreatableDataFolderRaisesWithItsPath) {
  TempDir dir;
  testing::WriteFile(dir.File("plain-file"), "x");
  // The data home is a plain file, so the folder cannot be made. The Error quotes the full
  // intended path, trailing slash included.
  ScopedEnv data("XDG_DATA_HOME", dir.File("plain-file"));
  try {
    AppDataDir("Vellutab");
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot create \"" + dir.File("plain-file") + "/vellutab/\"");
  }
}

TEST(Paths, DocumentsFolderFromUserDirs) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path());
  ScopedEnv config("XDG_CONFIG_HOME", dir.File("cfg"));
  ScopedEnv unset_docs("XDG_DOCUMENTS_DIR", "");
  // An empty XDG_DOCUMENTS_DIR counts as unset. Without a user-dirs file the result is
  // HOME/Documents; with one, $HOME is expanded and the trailing slash dropped.
  EXPECT_EQ(DocumentsDir(), dir.path() + "/Documents");
  files::ForceDirectories(dir.File("cfg"));
  testing::WriteFile(dir.File("cfg/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n");
  EXPECT_EQ(DocumentsDir(), dir.path() + "/Dokumente");
}

}  // namespace
}  // namespace vellutab::paths
