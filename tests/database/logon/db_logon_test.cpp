// Command-line logons to an engine-made database: by parameters and by a session-file section,
// and the errors that name the database.

#include "database/logon/db_logon.h"

#include <gtest/gtest.h>

#include "dac/access_file_creator.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using vellutab::testing::ErrorOf;

TEST(DBLogon, CommandLineParametersOpenTheFile) {
  // Registration must happen before any TDBLogon is built, because the constructor looks up the
  // provider class by name.
  RegisterAccessLogonClasses();
  testing::TempDir dir;
  const std::string path = dir.File("a.accdb");
  CreateAccessDatabase(path, "", "");
  TDBLogon logon("Access");
  // Parameters are key=value strings. An .accdb path selects dvAccdb, and "TRUE" is stored as
  // "true".
  EXPECT_TRUE(logon.LogonFromParams({"database=" + path, "access_unicode=TRUE"}));
  EXPECT_TRUE(logon.IsConnected());
  EXPECT_EQ(logon.GetConnectionTitle(), path);
  EXPECT_EQ(logon.Connection().SpecificOptions().Value("DriverVersion"), "dvAccdb");
  EXPECT_EQ(logon.Connection().SpecificOptions().Value("UseUnicode"), "true");
  logon.Logoff();
  EXPECT_FALSE(logon.IsConnected());

  const std::string missing = dir.File("missing.mdb");
  TDBLogon other("Access");
  EXPECT_EQ(ErrorOf([&] {
              other.LogonFromParams({"access_database=" + missing});
            }).rfind("Can not via cmd login database " + missing + ". ", 0),
            0u);
  // An unregistered provider fails in the constructor, and the error names the class it looked
  // for.
  EXPECT_EQ(ErrorOf([] { TDBLogon("Oracle"); }), "Can not find class type: TOracleUniProvider");
}

TEST(DBLogon, SessionSectionOpensThePasswordProtectedFile) {
  RegisterAccessLogonClasses();
  testing::TempDir dir;
  const std::string path = dir.File("p.mdb");
  CreateAccessDatabase(path, "", "secret");
  TDBLogon writer("Access");
  writer.LogonOption().Password = "secret";
  // The database path belongs to the Access-specific option type, so the shared option reference
  // is cast to reach it.
  dynamic_cast<TAccessDBLogonOption&>(writer.LogonOption()).Database = path;
  writer.LogonOption().SaveToIni(dir.File("s.xlf"), "TargetDB");

  TDBLogon logon("Access");
  EXPECT_TRUE(logon.LogonFromIni(TMyIniFile(dir.File("s.xlf")), "TargetDB"));
  logon.Logoff();

  // This hand-written section has the path but no password, so the protected file refuses it and
  // the message says "via ini".
  testing::WriteFile(dir.File("bad.xlf"), "[TargetDB]\r\nDatabase=" + path + "\r\n");
  TDBLogon refused("Access");
  EXPECT_EQ(ErrorOf([&] {
              refused.LogonFromIni(TMyIniFile(dir.File("bad.xlf")), "TargetDB");
            }).rfind("Can not via ini login database " + path + ". ", 0),
            0u);
}

}  // namespace
}  // namespace vellutab
