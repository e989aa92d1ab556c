/*
 * Checks that SplitScript cuts a script only at semicolons outside quoted text, #...# literals,
 * bracketed names and comments. It also checks that the script and single-statement commands run
 * against a new database file and print their results.
 */
#include "accessdb/sql/script.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "accessdb/sample_files.h"
#include "accessdb/storage/new_database.h"
#include "accessdb/tools/sql_commands.h"
#include "platform/error.h"

namespace vellutab::accessdb::sql {
namespace {

TEST(ScriptTest, SplitsAtSemicolonsOutsideLiteralsNamesAndComments) {
  // Text after a semicolon keeps its leading space or comment. Pieces holding only whitespace or
  // comments are dropped, and an unclosed quote leaves the rest as one statement.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"select 1; select 2", {"select 1", " select 2"}},
      {"insert into t values ('a;b', \"c;d\", #1/1/2000#);\n-- note; here\nselect [x;y] from t;",
       {"insert into t values ('a;b', \"c;d\", #1/1/2000#)",
        "\n-- note; here\nselect [x;y] from t"}},
      {"select 'it''s; fine'; /* a; b */ ; ;", {"select 'it''s; fine'"}},
      {"-- only a comment;\n  ", {}},
      {"select 'open; string", {"select 'open; string"}},
      {"", {}},
  };
  for (const auto& [script, statements] : cases) {
    EXPECT_EQ(SplitScript(script), statements) << script;
  }
}

TEST(ScriptTest, ScriptAndStatementCommandsPrintCsv) {
  testing::TempFolder folder;
  std::string path = folder.Path() + "/script.mdb";
  CreateDatabaseFile(path, {});
  std::string script_path = folder.Path() + "/load.sql";
  std::ofstream(script_path) << "create table [T] ([Id] Long, [Name] Text(20), [When] DateTime);\n"
                                "insert into T values (1, 'a, \"b\"', #2020-03-04#);\n"
                                "insert into T (Id) values (2);\n"
                                "select Id, Name, [When] from T order by Id;\n";
  std::ostringstream out;
  RunScriptCommand(path, "", script_path, out);
  // A statement without rows prints a count line and a blank line. A query prints CSV with quoted
  // headers; text is quoted with its quotes doubled, a null is an empty field, and a date is
  // yyyy-mm-dd.
  EXPECT_EQ(out.str(),
            "0 rows affected.\n\n1 row affected.\n\n1 row affected.\n\n"
            "\"Id\",\"Name\",\"When\"\n1,\"a, \"\"b\"\"\",2020-03-04\n2,,\n");

  std::ostringstream single;
  RunSqlCommand(path, "", "select count(*) as n from T", single);
  EXPECT_EQ(single.str(), "\"n\"\n2\n");

  std::ofstream(script_path) << "delete from T where Id = 1; select * from Missing; delete from T";
  try {
    RunScriptCommand(path, "", script_path, out);
    ADD_FAILURE() << "the second statement fails";
  } catch (const Error& e) {
    // The error names the failing statement by its place in the script, counting from 1.
    EXPECT_STREQ(e.what(), "VellutabDB: Statement 2: Table \"Missing\" not found.");
  }
  std::ostringstream rest;
  RunSqlCommand(path, "", "select Id from T", rest);
  EXPECT_EQ(rest.str(), "\"Id\"\n2\n") << "the first statement stays done, the third never ran";
}

}  // namespace
}  // namespace vellutab::accessdb::sql
