/*
 * Tests the SQL text built for an Access table: insert and update statements with named
 * parameters, table-level statements, parameter names made from field names, literal values filled
 * into a statement, and the Access helper's quoting and class lookup. SalesTable registers the
 * helper classes, sets up the structure and then calls Prepare. Tests change LoadType or UpdateKey
 * on that same structure and build again.
 */
#include "database/sql/sql_creator.h"

#include <gtest/gtest.h>

#include "database/db_helper.h"
#include "database/table_info.h"
#include "platform/error.h"
#include "valueparse/table_struct.h"

namespace vellutab {
namespace {

// The Sales table of the examples: Order Date, Amount, Name.
struct SalesTable {
  SalesTable() {
    RegisterAccessHelperClasses();
    table.SetDatabaseType("Access");
    table.TableName = "Sales";
    table.SetFieldNames({"Order Date", "Amount", "Name"});
    table.SetFieldType("Order Date", TFieldType::ftDateTime);
    table.SetFieldType("Amount", TFieldType::ftFloat);
    table.SetFieldType("Name", TFieldType::ftString);
    table.SetDateFormat("Order Date", "yyyy-mm-dd");
    // The creator is given a pointer to table, which is declared before creator so it outlives it.
    // Prepare runs only after every field is set.
    creator.SetTableStruct(&table);
    creator.Prepare();
  }
  TTableStruct table{*BuiltInLocale("en-US")};
  TSqlCreator creator;
};

TEST(SqlCreator, InsertAndUpdateStatements) {
  SalesTable s;
  EXPECT_EQ(s.creator.BuildSql(),
            "insert into [Sales] ([Order Date],[Amount],[Name]) \r\n"
            "  values (:p_Order_Date_0,:p_Amount_0,:p_Name_0) ");
  // UpdateKey "name" matches the Name field in any case: the key field moves to the where clause
  // and the other fields form the set list.
  s.table.LoadType = "UPDATE";
  s.table.UpdateKey = "name";
  EXPECT_EQ(s.creator.BuildSql(),
            "update [Sales] set [Order Date]=:p_Order_Date_0,[Amount]=:p_Amount_0\r\n"
            "where [Name]=:p_Name_0 ");
  EXPECT_EQ(s.creator.BuildTruncate(), "truncate table [Sales]");
  EXPECT_EQ(s.creator.BuildDelete(), "delete from [Sales]");
  // The schema name is trimmed and each part bracketed: " x " gives [x].[Sales].
  s.table.SchemaName = " x ";
  EXPECT_EQ(s.creator.QualifiedTableName(), "[x].[Sales]");
  s.table.LoadType = "Upsert";
  EXPECT_THROW(s.creator.BuildSql(), Error);  // Access has no upsert statement
}

TEST(SqlCreator, ParameterNamesStayUnique) {
  TTableStruct table(*BuiltInLocale("en-US"));
  RegisterAccessHelperClasses();
  table.SetDatabaseType("Access");
  const std::string forty(40, 'x');
  // The names collide once cleaned: the second of each pair gets "_1" added. Forty x's give 26 of
  // them with "_0", and forty x's plus y give 24 with "_1", so the two stay distinct.
  table.SetFieldNames({"Order Date", "Order.Date", "A/B", "A", forty, forty + "y"});
  TSqlCreator creator;
  creator.SetTableStruct(&table);
  creator.Prepare();
  EXPECT_EQ(creator.ParamName(0), "p_Order_Date_0");
  EXPECT_EQ(creator.ParamName(1), "p_Order_Date_0_1");
  EXPECT_EQ(creator.ParamName(2), "p_A_0");
  EXPECT_EQ(creator.ParamName(3), "p_A_0_1");
  EXPECT_EQ(creator.ParamName(4), "p_" + std::string(26, 'x') + "_0");
  EXPECT_EQ(creator.ParamName(5), "p_" + std::string(24, 'x') + "_1");
}

TEST(SqlCreator, LiteralsOfValues) {
  SalesTable s;
  // Name gets the NULLIF text "null", so "NULL" in another case also becomes a SQL null.
  s.table.NullIfs()["Name"] = "null";
  const std::string insert = s.creator.BuildInsert();
  struct Case {
    int field;
    const char* value;
    const char* literal;
  };
  // Texts are quoted with single quotes doubled and CRLF turned into two spaces. Number texts lose
  // parentheses and thousands commas, "N/A" and "--" give null, the all-zero date gives null, and
  // a date keeps its text in quotes.
  const Case cases[] = {
      {2, "'&Co", "'&Co'"},
      {2, "O'Neil", "'O''Neil'"},
      {2, "two\r\nlines", "'two  lines'"},
      {2, "NULL", "null"},  // the NULLIF text in another case
      {1, "(1,234)", "1234"},
      {1, "12.5", "12.5"},
      {1, "N/A", "null"},
      {1, "--", "null"},
      {0, "0000-00-00 00:00:00.0", "null"},
      {0, "2020-01-25", "'2020-01-25'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string filled = s.creator.FillValue(insert, c.field, c.value);
    const std::string placeholder = ":" + s.creator.ParamName(c.field);
    EXPECT_EQ(filled.find(placeholder), std::string::npos);
    // Name is the last column, so its literal is followed by ")"; the other fields are followed by
    // ",".
    EXPECT_NE(filled.find(std::string(c.literal) + (c.field == 2 ? ")" : ",")), std::string::npos)
        << filled;
  }
}

TEST(SqlCreator, ANumericValueThatIsNoNumberIsRefused) {
  SalesTable s;
  // A numeric field given text that is not a number makes FillValue throw, instead of placing the
  // text in the statement.
  EXPECT_THROW(s.creator.FillValue(s.creator.BuildUpdate(), 1, "0 or 1=1"), Error);
}

TEST(DbHelper, AccessQuotingAndNames) {
  const TAccessDBHelper helper;
  EXPECT_EQ(helper.QuoteName("Order Date"), "[Order Date]");
  EXPECT_EQ(helper.QuoteName("[Order Date]"), "[Order Date]");
  // A name with brackets inside is left as it is, and one already wrapped in brackets is not
  // wrapped again.
  EXPECT_EQ(helper.QuoteName("A[1]"), "A[1]");
  EXPECT_EQ(helper.QuoteString("O'Neil"), "O''Neil");
  EXPECT_EQ(helper.SelectTop("select * from [T]", 100), "select top 100 * from [T]");
  EXPECT_EQ(helper.CommitInterval(), 1000);
  EXPECT_EQ(DbClassName("Access", "DBDictionary"), "UAccessDBDictionary.TAccessDBDictionary");
  EXPECT_EQ(NormalizeDbType("Microsoft SQL Server"), "MsSql");
  try {
    // The class name is built from type and role, so for an unregistered type the error names
    // UNothingDBHelper.TNothingDBHelper.
    CreateByRole<TDBHelper>("Nothing", "DBHelper", "TDBHelper");
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "Can not find class type: UNothingDBHelper.TNothingDBHelper");
  }
}

// Flag lists hold texts such as "True" and are looked up in any case. SetPrimaryKey stores true as
// "-1", and a missing name reads as false.
TEST(TableInfo, FlagsReadAsBooleans) {
  TTableInfo info("", "T");
  info.NotNulls.SetValue("a", "True");
  info.NotNulls.SetValue("b", "False");
  info.SetPrimaryKey("ID", true);
  EXPECT_TRUE(info.IsNotNull("A"));
  EXPECT_FALSE(info.IsNotNull("b"));
  EXPECT_FALSE(info.IsNotNull("missing"));
  EXPECT_TRUE(info.IsPrimaryKey("id"));
  EXPECT_EQ(info.PrimaryKeys.Value("ID"), "-1");
}

}  // namespace
}  // namespace vellutab
