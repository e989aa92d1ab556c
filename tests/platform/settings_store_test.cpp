/*
 * Exercises SettingsStore, which keeps string values under backslash-separated keys in one file on
 * disk. The tests cover case-insensitive key and value names, reading that creates a missing
 * value, a deleted folder made again, owner-only file mode, awkward text round-tripping, direct
 * sub-key listing, capped newest-first recent lists and two concurrent writers. Each test gives
 * the store a fresh file in its own TempDir, so no state passes between tests.
 */
#include "platform/settings_store.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::TempDir;

constexpr const char* kKey = "Software\\Dunmarra\\Vellutab";

// Key and value names match ignoring case, so the differently cased lookups below find what
// ReadOrCreate made.
TEST(SettingsStore, ReadingAMissingValueCreatesItEmpty) {
  TempDir dir;
  SettingsStore store(dir.File("settings.ini"));
  EXPECT_FALSE(store.KeyExists(kKey));
  EXPECT_EQ(store.ReadOrCreate(kKey, "NotShowLaunch"), "");
  EXPECT_TRUE(store.KeyExists("software\\dunmarra\\VELLUTAB"));
  EXPECT_EQ(store.ReadValue(kKey, "notshowlaunch"), "");
  store.WriteValue(kKey, "NotShowLaunch", "-1");
  // Once a value is written, ReadOrCreate returns it instead of an empty string.
  EXPECT_EQ(store.ReadOrCreate(kKey, "NotShowLaunch"), "-1");
}

TEST(SettingsStore, FolderRemovedWhileRunningIsMadeAgain) {
  TempDir dir;
  SettingsStore store(dir.File("config/vellutab/settings.ini"));
  store.WriteValue(kKey, "a", "1");
  // The folder tree and the file inside it are gone before the second write, which must make the
  // folders again.
  std::filesystem::remove_all(dir.File("config"));
  store.WriteValue(kKey, "b", "2");
  EXPECT_EQ(store.ReadValue(kKey, "b"), "2");
}

TEST(SettingsStore, IsCreatedOwnerOnly) {
  TempDir dir;
  SettingsStore store(dir.File("settings.ini"));
  store.WriteValue(kKey, "Password", "enciphered");
  struct stat st {};
  ASSERT_EQ(::stat(store.FileName().c_str(), &st), 0);
  // Only the permission bits are compared; 0600 means read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777U, 0600U);
}

TEST(SettingsStore, ValuesAndNamesSurviveWhateverTheyHold) {
  TempDir dir;
  SettingsStore store(dir.File("settings.ini"));
  const std::string tricky[] = {"  blanks at both ends  ", "\"quoted\"",      "'single'",
                                "line\r\nbreaks\n",        "100% [sure]=yes", ""};
  for (const std::string& value : tricky) {
    SCOPED_TRACE(value);
    // The key itself holds slash, equals and bracket characters, so key names must survive as well
    // as values.
    store.WriteValue("Software\\Dunmarra\\AccessList\\/home/a=b]/db.mdb", "v", value);
    EXPECT_EQ(store.ReadValue("Software\\Dunmarra\\AccessList\\/home/a=b]/db.mdb", "v"), value);
  }
}

TEST(SettingsStore, ListsDirectSubKeysOnce) {
  TempDir dir;
  SettingsStore store(dir.File("settings.ini"));
  store.WriteValue("Software\\Dunmarra\\AccessList\\one", "LastServer", "x");
  store.WriteValue("Software\\Dunmarra\\AccessList\\two", "Database", "y");
  // "ONE" is the same key as "one", and its "deeper" child is not direct, so neither adds an
  // entry; "AccessListing" only shares a prefix and is not a sub-key.
  store.WriteValue("Software\\Dunmarra\\AccessList\\ONE\\deeper", "z", "1");
  store.WriteValue("Software\\Dunmarra\\AccessListing", "z", "1");
  EXPECT_EQ(store.SubKeys("Software\\Dunmarra\\AccessList"),
            (std::vector<std::string>{"one", "two"}));
}

TEST(SettingsStore, RecentListPutsNewestFirstWithoutDuplicatesAndKeepsTen) {
  TempDir dir;
  SettingsStore store(dir.File("settings.ini"));
  const std::string key = std::string(kKey) + "\\SessionList";
  // Twelve adds keep the newest ten, 12 down to 3; 1 and 2 fall off.
  for (int i = 1; i <= 12; ++i)
    store.AddRecent(key, "/s/" + std::to_string(i) + ".xlf");
  // Re-adding an existing item moves it to the front instead of adding a second copy, so 5 leaves
  // its old place and 3 stays as the tenth.
  store.AddRecent(key, "/s/5.xlf");
  const std::vector<std::string> expected = {"/s/5.xlf", "/s/12.xlf", "/s/11.xlf", "/s/10.xlf",
                                             "/s/9.xlf", "/s/8.xlf",  "/s/7.xlf",  "/s/6.xlf",
                                             "/s/4.xlf", "/s/3.xlf"};
  EXPECT_EQ(store.RecentItems(key), expected);
  // The optional third argument caps the list, here at three, trimming the older entries.
  store.AddRecent(key, "/s/new.xlf", 3);
  EXPECT_EQ(store.RecentItems(key),
            (std::vector<std::string>{"/s/new.xlf", "/s/5.xlf", "/s/12.xlf"}));
}

TEST(SettingsStore, TwoProcessesWritingAtOnceLoseNothing) {
  TempDir dir;
  const std::string file = dir.File("settings.ini");
  constexpr int kWrites = 40;
  std::vector<pid_t> children;
  // Each child writes 40 value names of its own; the parent then expects all 80, which holds only
  // if no write replaces the file with a copy missing the other process's values.
  for (int process = 0; process < 2; ++process) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so the exit handlers and stdio buffers it inherited from the
    // test process are not run.
    if (pid == 0) {
      SettingsStore store(file);
      for (int i = 0; i < kWrites; ++i) {
        store.WriteValue(kKey, "p" + std::to_string(process) + "_" + std::to_string(i), "v");
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  SettingsStore store(file);
  for (int process = 0; process < 2; ++process) {
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_EQ(store.ReadValue(kKey, "p" + std::to_string(process) + "_" + std::to_string(i)),
                "v");
    }
  }
}

TEST(SettingsStore, TextBooleans) {
  struct Case {
    const char* text;
    bool value;
  };
  // Only "-1" and "true" in any case read as true; "1", "yes" and the empty string read as false.
  const Case cases[] = {{"-1", true},     {"True", true}, {"TRUE", true}, {"0", false},
                        {"False", false}, {"1", false},   {"yes", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToBool(c.text), c.value);
  }
  EXPECT_EQ(BoolToText(true), "-1");
  EXPECT_EQ(BoolToText(false), "0");
}

}  // namespace
}  // namespace vellutab
