/*
 * Tests TUniScript. Without a connection, the script's macro scanning, text substitution and
 * splitting into statements are checked. With a connection from DacFixture, scripts are run
 * statement by statement: an after-statement callback gets each statement's row count and whether
 * it returned rows, the script stops at the first failure, and the last result set is left open in
 * an attached dataset.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "accessdb/connection.h"
#include "dac/dac_fixture.h"
#include "dac/uni_script.h"
#include "platform/error.h"

namespace vellutab {
namespace {

using testing::DacFixture;

// Builds a script with no connection only to list the macros in the text.
std::vector<std::string> MacroNamesOf(const std::string& sql) {
  TUniScript script;
  script.SetSQL(sql);
  return script.MacroNames();
}

TEST(ScriptMacrosTest, FindsMacrosOutsideLiteralsOnly) {
  struct Case {
    const char* sql;
    std::vector<std::string> names;
  };
  // Macros are & names outside quotes, brackets and comments, and they repeat-merge without case,
  // so &val is dropped after &Val. An & followed by a space or a bracket is an operator. && is not
  // a macro, and names may use underscores and non-ASCII letters.
  const Case cases[] = {
      {"select * from &tab where [a]=&Val and [b]=&val", {"tab", "Val"}},
      {"select 'x&y', \"&q\", [a&b] from t -- &c\r\n/* &d */ where 1=1", {}},
      {"select [a] & [b], [a] &[b] from t", {}},
      {"select &&defined, &&x from t", {}},
      {"select &_x1 from t;\nselect &é from t", {"_x1", "é"}},
      {"select 'unclosed &x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(MacroNamesOf(c.sql), c.names);
  }
}

TEST(ScriptMacrosTest, SubstitutesValuesTextually) {
  TUniScript script;
  script.SetSQL("select * from &tab where [v]='&tab' and [w]=&Missing & 'x';");
  // "TAB" fills &tab, because macro names match without case, but the '&tab' inside the literal is
  // left alone. The unset &Missing becomes empty, and the operator & 'x' stays as written.
  script.SetMacro("TAB", "[My Table]");
  EXPECT_EQ(script.ExpandedSQL(), "select * from [My Table] where [v]='&tab' and [w]= & 'x';");
  script.SetSQL("select &tab");
  EXPECT_EQ(script.ExpandedSQL(), "select ") << "a new text forgets the former values";
}

TEST(ScriptMacrosTest, SplitsAtSemicolonsOutsideStringsAndComments) {
  TUniScript script;
  // The semicolons inside the comments, the literals and [a;b] do not split statements. The empty
  // pieces from ";;" and "  ;" are dropped, which leaves three statements.
  script.SetSQL(
      "-- heading; with a semicolon\r\n"
      "insert into [T] ([a]) values ('x;y');\r\n"
      "/* block; comment */ insert into [a;b] ([c]) values (\"q;\");;\r\n"
      "  ;\r\n"
      "delete from [T]");
  std::vector<std::string> statements = script.Statements();
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_NE(statements[0].find("'x;y'"), std::string::npos);
  EXPECT_NE(statements[1].find("[a;b]"), std::string::npos);
  EXPECT_NE(statements[2].find("delete from [T]"), std::string::npos);
}

class ScriptTest : public DacFixture {};

TEST_F(ScriptTest, RunsStatementByStatementAndStopsAtTheFirstFailure) {
  Connect();
  TUniScript script(connection_.get());
  script.SetSQL(
      "create table [T] ([K] Integer not null, [V] Text(5), CONSTRAINT pk_T PRIMARY KEY([K]));\n"
      "insert into [T] ([K],[V]) values (1,'a;b');\n"
      "insert into [T] ([K],[V]) values (2,'c');\n"
      "update [T] set [V]='z';\n"
      "insert into [T] ([K],[V]) values (1,'dup');\n"
      "insert into [T] ([K],[V]) values (3,'never');");
  std::vector<std::size_t> affected;
  // The callback runs once for each statement that completes. None of these statements returns
  // rows.
  script.SetAfterStatement([&](const std::string&, std::size_t rows, bool has_rows) {
    EXPECT_FALSE(has_rows);
    affected.push_back(rows);
  });
  try {
    script.Execute();
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_TRUE(accessdb::sql::IsDatabaseMessage(error.what())) << error.what();
  }
  // The create reports 0 rows, the two inserts 1 each and the update 2. The duplicate key then
  // stops the script, so the final insert never runs.
  EXPECT_EQ(affected, (std::vector<std::size_t>{0, 1, 1, 2}));
  EXPECT_EQ(script.TotalRowsAffected(), 4u);
  EXPECT_EQ(Scalar("select count(*) from [T]"), "2");
  // The statements that ran before the failure stay applied, so K=1 keeps the 'z' from the update.
  EXPECT_EQ(Scalar("select [V] from [T] where [K]=1"), "z");
}

TEST_F(ScriptTest, LeavesTheLastResultOpenInItsDataSet) {
  Connect();
  TUniQuery data_set(connection_.get());
  TUniScript script(connection_.get());
  script.SetDataSet(&data_set);
  script.SetSQL(
      "-- a comment line first\r\n"
      "create table [T] ([K] Integer);\r\n"
      "insert into [T] ([K]) values (&first);\r\n"
      "select count(*) as [N] from [T];\r\n"
      "select [K] from [T] where [K] = &first");
  // &first appears twice, but it is listed once.
  EXPECT_EQ(script.MacroNames(), (std::vector<std::string>{"first"}));
  script.SetMacro("first", "41");
  std::vector<bool> rows_flags;
  script.SetAfterStatement(
      [&](const std::string&, std::size_t, bool has_rows) { rows_flags.push_back(has_rows); });
  script.Execute();
  // Of the four statements, the create and the insert return no rows and both selects do. The
  // comment line produces no statement of its own.
  EXPECT_EQ(rows_flags, (std::vector<bool>{false, false, true, true}));
  ASSERT_TRUE(data_set.Active());
  // Only the last select stays open in data_set, so it holds the K column rather than N.
  EXPECT_EQ(data_set.FieldNames(), (std::vector<std::string>{"K"}));
  EXPECT_EQ(data_set.Fields(0).AsString(), "41");
}

}  // namespace
}  // namespace vellutab
