/*
 * Reads the saved queries of one sample database and checks the SQL rebuilt for each query kind
 * against exact expected text, skipping when the sample is missing. The queries are collected into
 * a map keyed by name, so each check looks its query up directly.
 */
#include "accessdb/storage/saved_queries.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

namespace vellutab::accessdb {
namespace {

TEST(SavedQueries, RebuildsSqlOfEveryQueryKind) {
  const std::string path = std::string(VELLUTAB_SHARED_DIR) + "/testdata/access/queryTestV2003.mdb";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "sample absent";
  auto database = Database::Open(path);
  // A repeated name would overwrite its entry, so the size check below also requires nine distinct
  // names.
  std::map<std::string, std::string> sql;
  for (const auto& query : ReadSavedQueries(*database))
    sql[query.name] = query.sql;
  // ASSERT stops the test here, because operator[] below would silently insert empty text for any
  // absent name.
  ASSERT_EQ(sql.size(), 9u);

  // Joins over three tables, two conditions on one pair, DISTINCT and ORDER BY.
  EXPECT_EQ(sql["SelectQuery"],
            "SELECT DISTINCT Table1.*, Table2.col1, Table2.col2, Table3.col3\n"
            "FROM (Table1 LEFT JOIN Table3 ON Table1.col1 = Table3.col1) INNER JOIN Table2 ON "
            "(Table3.col1 = Table2.col1) AND (Table3.col1 = Table2.col2)\n"
            "WHERE (((Table2.col2)=\"foo\" Or (Table2.col2) In (\"buzz\",\"bazz\")))\n"
            "ORDER BY Table2.col1;");
  // A parameter and assignments.
  EXPECT_EQ(sql["UpdateQuery"],
            "PARAMETERS [User Name] Text (255);\n"
            "UPDATE Table1\n"
            "SET Table1.col1 = \"foo\", Table1.col2 = [Table2].[col3], [Table2].[col1] = "
            "[User Name]\n"
            "WHERE ((([Table2].[col1]) Is Not Null));");
  // Value, row headings and pivot taken apart; a self join through an alias.
  EXPECT_EQ(sql["CrosstabQuery"],
            "TRANSFORM Count([Table2].[col2]) AS CountOfcol2\n"
            "SELECT Table2_1.col1, [Table2].[col3], Avg(Table2_1.col2) AS AvgOfcol2\n"
            "FROM (Table1 INNER JOIN Table2 ON [Table1].[col1]=[Table2].[col1]) INNER JOIN "
            "Table2 AS Table2_1 ON [Table2].[col1]=Table2_1.col3\n"
            "WHERE ((([Table1].[col1])>\"10\") And ((Table2_1.col1) Is Not Null) And "
            "((Avg(Table2_1.col2))>\"10\"))\n"
            "GROUP BY Table2_1.col1, [Table2].[col3]\n"
            "ORDER BY [Table2].[col3]\n"
            "PIVOT [Table1].[col1];");
  // rfind from position 0 can only match at 0, so this checks that the SQL starts with the CREATE
  // TABLE statement and allows anything after it.
  EXPECT_EQ(sql["DataDefinitionQuery"].rfind("CREATE TABLE Table5 (col1 CHAR, col2 CHAR);", 0), 0u);
}

}  // namespace
}  // namespace vellutab::accessdb
