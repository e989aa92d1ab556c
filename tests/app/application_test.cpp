/*
 * Checks the application singleton's lifecycle through its accessors: they throw Error while no
 * object exists, and they see the same object once TVellutab::Instance creates it. RunAndDestroy
 * ends the object again, so tests can each create a fresh one.
 */
#include "app/application.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// With no application object, each accessor throws an Error carrying its own fixed message, and
// GUI mode reads as false.
TEST(Application, NoApplicationObjectRaisesTheAccessorTexts) {
  try {
    TApp::Instance();
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "TApp not create.");
  }
  try {
    DBConvertApp();
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "TDBConvertApp not create.");
  }
  EXPECT_FALSE(IsGuiMode());
}

TEST(Application, CommandLineRunNeverStartsTheInteractiveSideAndEndsTheObject) {
  // An unrecognised argument still creates the object in command-line mode.
  TVellutab* app = TVellutab::Instance({"unknown=1"});
  ASSERT_NE(app, nullptr);
  // Called without arguments, Instance returns the existing object rather than creating another.
  EXPECT_EQ(TVellutab::Instance(), app);  // a second request gives the same object
  EXPECT_EQ(&DBConvertApp(), app);
  EXPECT_TRUE(app->IsCommandLine());
  EXPECT_EQ(app->DestDbType, "Access");
  EXPECT_EQ(app->SourceDbType, "");
  EXPECT_EQ(app->AppName, "app_tests");
  EXPECT_EQ(&SessionFactory(), app->SessionFactory.get());
  EXPECT_TRUE(SessionFactory().IsSessionFile("run.xlf"));
  // With no logon data the run returns 1. Afterwards the object and its published session factory
  // are gone, so the accessors throw again.
  EXPECT_EQ(app->RunAndDestroy(), 1);  // no database to log on to
  EXPECT_FALSE(IsGuiMode());
  EXPECT_THROW(TApp::Instance(), Error);
  EXPECT_THROW(SessionFactory(), Error);
}

TEST(Application, SystemInfoHasThreeLinesWithoutConnections) {
  TVellutab* app = TVellutab::Instance({"x=1"});
  ASSERT_NE(app, nullptr);
  const std::string info = app->SystemInfo();
  const auto first = info.find("\r\nSystem Language: ");
  const auto second = info.find("\r\nSystem Decimal Separator: ");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  // No CRLF follows the decimal separator line, so without connections the text has exactly three
  // lines.
  EXPECT_EQ(info.find("\r\n", second + 2), std::string::npos);
  EXPECT_EQ(app->RunAndDestroy(), 1);  // no database to log on to
}

TEST(Application, DatabaseTypeAbbreviations) {
  struct Case {
    const char* abbreviation;
    const char* type_name;
  };
  // Only these exact spellings are mapped. Lower-case "mdb" and full names such as "Access" pass
  // through unchanged.
  const Case cases[] = {{"My", "Mysql"},   {"Ora", "Oracle"}, {"PG", "Postgres"},  {"Sql", "MsSql"},
                        {"Mdb", "Access"}, {"mdb", "mdb"},    {"Access", "Access"}};
  for (const Case& c : cases)
    EXPECT_EQ(DbTypeFromAbbreviation(c.abbreviation), c.type_name);
}

}  // namespace
}  // namespace vellutab
