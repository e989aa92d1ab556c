/*
 * Tests the helpers behind the list of remembered databases: turning titles into settings key
 * names and back, listing the entries under a list key, storing the last used server, and choosing
 * an Access driver version by extension. The listing uses a SettingsStore on a temporary file.
 */
#include "database/logon/recent_databases.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/logon/access_logon_option.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

constexpr const char* kListKey = "Software\\Dunmarra\\AccessList";

TEST(RecentDatabases, KeyNames) {
  // Backslashes become "//" in key names and come back on the way out, and the older "_$slash$_"
  // form also reads as a backslash.
  EXPECT_EQ(RecentEntryKeyName("admin@C:\\data\\a.mdb"), "admin@C://data//a.mdb");
  EXPECT_EQ(RecentEntryKeyName("/home/u/a.mdb"), "/home/u/a.mdb");
  EXPECT_EQ(RecentEntryTitle("admin@C://data//a.mdb"), "admin@C:\\data\\a.mdb");
  EXPECT_EQ(RecentEntryTitle("C:_$slash$_old.mdb"), "C:\\old.mdb");
  EXPECT_EQ(RecentEntryTitle("/home/u/a.mdb"), "/home/u/a.mdb");
}

TEST(RecentDatabases, ListingAndLastServer) {
  const testing::TempDir dir;
  SettingsStore store(dir.File("settings.ini"));
  EXPECT_THAT(ListRecentDatabases(store, kListKey), ::testing::IsEmpty());
  EXPECT_EQ(ReadLastServer(store, kListKey), "");

  const std::string list = kListKey;
  store.WriteValue(list + "\\admin@/data/a.mdb", "Database", "/data/a.mdb");
  store.WriteValue(list + "\\LastTime", "Database", "/data/b.mdb");
  store.WriteValue(list + "\\C://new.mdb", "Database", "C:\\new.mdb");
  store.WriteValue(list + "\\C:_$slash$_old.mdb", "Database", "C:\\old.mdb");
  store.WriteValue("Software\\Dunmarra\\AccessListOther\\x.mdb", "Database", "x.mdb");
  WriteLastServer(store, kListKey, "admin@/data/a.mdb");

  // LastTime and the sibling key AccessListOther are left out of the listing; the two Windows
  // titles come back with backslashes.
  EXPECT_THAT(ListRecentDatabases(store, kListKey),
              ::testing::ElementsAre("admin@/data/a.mdb", "C:\\new.mdb", "C:\\old.mdb"));
  EXPECT_EQ(ReadLastServer(store, kListKey), "admin@/data/a.mdb");
  EXPECT_EQ(store.ReadValue(kListKey, "LastServer"), "admin@/data/a.mdb");
  EXPECT_EQ(LastServerValueName("Dest"), "LastDestServer");
}

TEST(AccessDriverVersion, ByExtension) {
  EXPECT_EQ(AccessDriverVersion("/d/a.accdb"), "dvAccdb");
  EXPECT_EQ(AccessDriverVersion("/d/A.ACCDB"), "dvAccdb");
  // Only a final ".accdb" extension, in any case, gives dvAccdb; anything else, including an empty
  // path, gives dvAuto.
  EXPECT_EQ(AccessDriverVersion("/d/a.mdb"), "dvAuto");
  EXPECT_EQ(AccessDriverVersion("/d/a.accdb.bak"), "dvAuto");
  EXPECT_EQ(AccessDriverVersion("/d.accdb/file"), "dvAuto");
  EXPECT_EQ(AccessDriverVersion(""), "dvAuto");
}

}  // namespace
}  // namespace vellutab
