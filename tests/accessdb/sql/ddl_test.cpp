/*
 * Checks that ParseDdl turns CREATE TABLE, CREATE INDEX, DROP TABLE and DROP INDEX text into
 * statement structs. The tests cover type names and sizes, not-null, primary-key and unique
 * constraints, and index options. ParseDdl returns a variant whose alternative shows which
 * statement was read; refused text throws Error, and the tests match a fragment of its message.
 * IsDdl only decides whether a text is data definition at all.
 */
#include "accessdb/sql/ddl.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace vellutab::accessdb::sql {
namespace {

// If the statement is not a CREATE TABLE, the EXPECT records the failure and std::get then throws
// bad_variant_access, which also fails the calling test.
TableSpec CreatedTable(const std::string& sql) {
  DdlStatement statement = ParseDdl(sql);
  EXPECT_TRUE(std::holds_alternative<CreateTableStatement>(statement)) << sql;
  return std::get<CreateTableStatement>(statement).table;
}

// The defaults give the expected values for a column with no size: length 0, not auto-numbered,
// precision 18 and scale 0. Decimal columns without arguments must therefore keep 18 and 0 as
// well.
struct TypeCase {
  std::string type_text;
  ColumnType type;
  std::uint16_t length = 0;
  bool auto_number = false;
  std::uint8_t precision = 18;
  std::uint8_t scale = 0;
};

TEST(DdlTest, EveryTypeTextBecomesItsColumnType) {
  // "short" and "smallint" become kInteger, while "Integer", "int" and "long" become kLong. Text
  // types without a size get 255. Counter, AutoIncrement and AutoNumber become kLong with
  // auto_number set. "numeric(5)" gets scale 0.
  const TypeCase cases[] = {
      {"Text(255)", ColumnType::kText, 255},
      {"Text (50)", ColumnType::kText, 50},
      {"text", ColumnType::kText, 255},
      {"varchar(255)", ColumnType::kText, 255},
      {"VARCHAR", ColumnType::kText, 255},
      {"char(10)", ColumnType::kText, 10},
      {"Memo", ColumnType::kMemo},
      {"longtext", ColumnType::kMemo},
      {"longchar", ColumnType::kMemo},
      {"byte", ColumnType::kByte},
      {"short", ColumnType::kInteger},
      {"smallint", ColumnType::kInteger},
      {"Integer", ColumnType::kLong},
      {"long", ColumnType::kLong},
      {"int", ColumnType::kLong},
      {"Counter", ColumnType::kLong, 0, true},
      {"AutoIncrement(1, 1)", ColumnType::kLong, 0, true},
      {"AutoNumber", ColumnType::kLong, 0, true},
      {"single", ColumnType::kSingle},
      {"real", ColumnType::kSingle},
      {"double", ColumnType::kDouble},
      {"Number", ColumnType::kDouble},
      {"float", ColumnType::kDouble},
      {"Currency", ColumnType::kCurrency},
      {"money", ColumnType::kCurrency},
      {"DateTime", ColumnType::kDateTime},
      {"Date", ColumnType::kDateTime},
      {"Time", ColumnType::kDateTime},
      {"TimeStamp", ColumnType::kDateTime},
      {"Date/Time", ColumnType::kDateTime},
      {"YESNO", ColumnType::kBoolean},
      {"YesNo", ColumnType::kBoolean},
      {"Yes/No", ColumnType::kBoolean},
      {"bit", ColumnType::kBoolean},
      {"logical", ColumnType::kBoolean},
      {"LONGBINARY", ColumnType::kOle},
      {"OLE Object", ColumnType::kOle},
      {"oleobject", ColumnType::kOle},
      {"image", ColumnType::kOle},
      {"binary(16)", ColumnType::kBinary, 16},
      {"varbinary", ColumnType::kBinary, 255},
      {"guid", ColumnType::kGuid},
      {"uniqueidentifier", ColumnType::kGuid},
      {"decimal(10,2)", ColumnType::kDecimal, 0, false, 10, 2},
      {"numeric(5)", ColumnType::kDecimal, 0, false, 5, 0},
      {"decimal", ColumnType::kDecimal},
  };
  for (const auto& c : cases) {
    // Each type text is placed in a one-column CREATE TABLE, so the parser is exercised through
    // its full column syntax rather than a type-only entry point.
    TableSpec table = CreatedTable("create table [T] ([c] " + c.type_text + ")");
    ASSERT_EQ(table.columns.size(), 1u) << c.type_text;
    const ColumnSpec& column = table.columns[0];
    EXPECT_EQ(column.type, c.type) << c.type_text;
    EXPECT_EQ(column.length, c.length) << c.type_text;
    EXPECT_EQ(column.auto_number, c.auto_number) << c.type_text;
    EXPECT_EQ(column.precision, c.precision) << c.type_text;
    EXPECT_EQ(column.scale, c.scale) << c.type_text;
  }
}

TEST(DdlTest, TableWithKeyConstraintAsTheTableCreatorWritesIt) {
  // The CRLF line breaks, bracketed names with spaces, and the space before the comma are all
  // accepted.
  TableSpec table = CreatedTable(
      "create table [Sales] (\r\n[Order Date] DateTime,\r\n[Amount] Number,\r\n[Name] Text(255) "
      "not null ,\r\nCONSTRAINT pk_Sales PRIMARY KEY([Name],[Amount])\r\n)");
  EXPECT_EQ(table.name, "Sales");
  ASSERT_EQ(table.columns.size(), 3u);
  EXPECT_EQ(table.columns[0].name, "Order Date");
  EXPECT_FALSE(table.columns[0].not_null);
  // Amount has no NOT NULL of its own; it becomes required only because it is in the primary key.
  EXPECT_TRUE(table.columns[1].not_null) << "key columns are required";
  EXPECT_TRUE(table.columns[2].not_null);
  ASSERT_EQ(table.indexes.size(), 1u);
  EXPECT_EQ(table.indexes[0].name, "pk_Sales");
  EXPECT_TRUE(table.indexes[0].primary_key);
  EXPECT_TRUE(table.indexes[0].unique);
  // Index columns keep the order written in the constraint, not the table's column order.
  EXPECT_EQ(table.indexes[0].columns, (std::vector<std::string>{"Name", "Amount"}));
}

TEST(DdlTest, ColumnLevelKeysAndOptions) {
  // Column-level PRIMARY KEY and UNIQUE each make one index, in column order. WITH COMPRESSION is
  // accepted and changes none of the checked fields. An explicit NULL leaves the column optional.
  TableSpec table = CreatedTable(
      "CREATE TABLE t (id COUNTER PRIMARY KEY, code TEXT(10) WITH COMPRESSION NOT NULL UNIQUE, "
      "x LONG NULL CONSTRAINT uq_x UNIQUE);");
  ASSERT_EQ(table.columns.size(), 3u);
  EXPECT_TRUE(table.columns[0].auto_number);
  EXPECT_TRUE(table.columns[0].not_null);
  EXPECT_TRUE(table.columns[1].not_null);
  EXPECT_FALSE(table.columns[2].not_null);
  ASSERT_EQ(table.indexes.size(), 3u);
  // A column-level primary key without a CONSTRAINT name is named "PrimaryKey"; a named CONSTRAINT
  // keeps its own name, as uq_x shows.
  EXPECT_EQ(table.indexes[0].name, "PrimaryKey");
  EXPECT_EQ(table.indexes[0].columns, std::vector<std::string>{"id"});
  EXPECT_TRUE(table.indexes[1].unique);
  EXPECT_FALSE(table.indexes[1].primary_key);
  EXPECT_EQ(table.indexes[1].columns, std::vector<std::string>{"code"});
  EXPECT_EQ(table.indexes[2].name, "uq_x");
}

TEST(DdlTest, IndexAndDropStatements) {
  auto index = std::get<CreateIndexStatement>(
      ParseDdl("create unique index ix_Name on [Sales] ([Name],[Amount] DESC)"));
  EXPECT_EQ(index.table, "Sales");
  EXPECT_EQ(index.index.name, "ix_Name");
  EXPECT_TRUE(index.index.unique);
  EXPECT_FALSE(index.index.primary_key);
  EXPECT_EQ(index.index.columns, (std::vector<std::string>{"Name", "Amount"}));
  // descending has one entry per index column whenever any column is DESC.
  EXPECT_EQ(index.index.descending, (std::vector<bool>{false, true}));

  auto plain = std::get<CreateIndexStatement>(ParseDdl("create index i on t (a asc)"));
  EXPECT_FALSE(plain.index.unique);
  // When no column is DESC, descending stays empty even though "asc" was written.
  EXPECT_TRUE(plain.index.descending.empty());

  // WITH PRIMARY after the column list makes the index a primary key.
  auto primary = std::get<CreateIndexStatement>(ParseDdl("create index pk on t (a) with primary"));
  EXPECT_TRUE(primary.index.primary_key);

  EXPECT_EQ(std::get<DropTableStatement>(ParseDdl("drop table [Order Details];")).table,
            "Order Details");
  auto drop = std::get<DropIndexStatement>(ParseDdl("DROP INDEX ix ON [T]"));
  EXPECT_EQ(drop.index, "ix");
  EXPECT_EQ(drop.table, "T");
}

TEST(DdlTest, RefusalsNameTheFault) {
  // Each message is matched as a substring, so the fragment need not be the whole text. Sizes
  // allow 1 to 255 for text, 1 to 510 for binary and 1 to 28 for decimal precision, with scale
  // from 0 to the precision. Column names clash regardless of case ("a" and "A"). The reported
  // position is 1-based: "create table t (a " is 18 characters, so varchar2 starts at 19.
  const std::pair<std::string, std::string> cases[] = {
      {"truncate table [T]", "VellutabDB: TRUNCATE TABLE is not supported."},
      {"alter table t add column c long", "ALTER TABLE is not supported."},
      {"create table t (a varchar2(10))",
       "position 19 near \"varchar2\": unknown column type for column \"a\"."},
      {"create table t (a text(256))", "the size of column \"a\" must be 1 to 255."},
      {"create table t (a text(0))", "must be 1 to 255."},
      {"create table t (a binary(511))", "must be 1 to 510."},
      {"create table t (a decimal(29,2))", "must be 1 to 28"},
      {"create table t (a decimal(5,6))", "its scale 0 to the precision."},
      {"create table t (a long(4))", "this type takes no size."},
      {"create table t (a long, A text)", "The column name \"A\" is used twice in table \"t\"."},
      {"create table t (a long, constraint pk primary key (b))", "Column \"b\" not found."},
      {"create table t (a long primary key, b long, primary key (b))",
       "can have only one primary key."},
      {"create table t (a long default 0)", "DEFAULT is not supported."},
      {"create table t (a long, foreign key (a) references u (b))", "FOREIGN is not supported."},
      {"create table t (a long", "\")\" expected."},
      {"create table t (a long) x", "end of statement expected."},
      {"create index i on t (a) with ignore null", "IGNORE is not supported."},
      {"drop index i", "ON expected."},
      {"create view v as select 1", "VellutabDB: CREATE VIEW is not supported."},
      {"drop procedure p", "DROP PROCEDURE is not supported."},
      {"create unique table t (a long)", "INDEX expected."},
  };
  // ADD_FAILURE runs only if ParseDdl returned, because every case must throw; a throw of a type
  // other than Error would fail the test.
  for (const auto& [sql, message] : cases) {
    try {
      ParseDdl(sql);
      ADD_FAILURE() << sql;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(DdlTest, RecognisesDataDefinitionStatements) {
  // Leading spaces and block comments are skipped before the first word is checked, and TRUNCATE
  // counts as data definition even though ParseDdl refuses it.
  EXPECT_TRUE(IsDdl("  CREATE table x (a long)"));
  EXPECT_TRUE(IsDdl("/* c */ drop table x"));
  EXPECT_TRUE(IsDdl("truncate table [x]"));
  // "create" in brackets is a name, and the statement's first word is SELECT, so this is not DDL.
  EXPECT_FALSE(IsDdl("select * from [create]"));
  EXPECT_FALSE(IsDdl("delete from t"));
}

}  // namespace
}  // namespace vellutab::accessdb::sql
