/*
 * End-to-end tests of the SQL Connection over Access files. EngineFileTest builds a fresh .mdb
 * with an Orders table for each test, and the tests insert, select, update and delete through
 * Execute and Query with named parameters. They check refusal messages, that failed statements are
 * undone, explicit transactions, key checks and DDL. Further tests open sample files read-only,
 * compare index lookups with full scans, and read files back through Database after writing to see
 * what was stored. Tests that need sample files skip when SamplePath or SampleFiles find none.
 */
#include "accessdb/sql/connection.h"

#include <fstream>

#include <gtest/gtest.h>

#include "accessdb/sample_files.h"
#include "accessdb/sql/date_text.h"
#include "accessdb/storage/new_database.h"
#include "accessdb/storage/value_decoder.h"
#include "accessdb/tools/index_check.h"
#include "platform/error.h"
#include "platform/files.h"

namespace vellutab::accessdb::sql {
namespace {

using testing::SamplePath;
using testing::TempFolder;

Value Text(std::string text) {
  Value value;
  value.kind = ValueKind::kText;
  value.bytes = std::move(text);
  return value;
}

Value Integer(std::int64_t number) {
  Value value;
  value.kind = ValueKind::kInteger;
  value.integer = number;
  return value;
}

// An en-US locale reads "03/05/2020" month first, and the date assertions below depend on that.
ConnectionOptions UsOptions() {
  ConnectionOptions options;
  options.locale = *BuiltInLocale("en-US");
  return options;
}

// The message of the error `run` raises, or "" when it raises none.
template <typename Run>
std::string ErrorOf(Run run) {
  // Only Error is caught, so any other exception escapes and fails the test. Callers use the empty
  // result to mean that the statement ran, and compare it with "" to require a refusal.
  try {
    run();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// A new empty database in a temporary folder with one table of every writable kind.
class EngineFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder and file, so changes never carry over between tests. The
    // CREATE TABLE text keeps CRLF line breaks and spaces before commas, and it must parse as
    // written.
    path_ = folder_.Path() + "/made.mdb";
    CreateDatabaseFile(path_, {});
    connection_ = Connection::Open(path_, UsOptions());
    connection_->Execute(
        "create table [Orders] (\r\n[Id] Long not null ,\r\n[Name] Text(10),\r\n[Amount] "
        "Currency,\r\n[Placed] DateTime,\r\n[Paid] YESNO,\r\n[Ratio] Double,\r\n[Note] Memo\r\n)");
  }

  std::size_t Insert(std::int64_t id, const std::string& name, const std::string& placed = "") {
    // An empty placed string binds a default-constructed Value instead of empty text, so the
    // Placed column is given no date text to read.
    Value placed_value = placed.empty() ? Value{} : Text(placed);
    return connection_->Execute(
        "insert into [Orders] ([Id],[Name],[Placed]) \r\n  values (:p_Id_0,:p_Name_0,:p_Placed_0) ",
        {{"p_Id_0", Integer(id)}, {"P_NAME_0", Text(name)}, {"p_Placed_0", placed_value}});
  }

  std::int64_t Count(const std::string& where = "") {
    QueryResult result = connection_->Query("select count(*) from [Orders] " + where);
    // at(0) throws if the count query returned no row, instead of reading out of range.
    return result.rows.at(0).at(0).integer;
  }

  TempFolder folder_;
  std::string path_;
  std::unique_ptr<Connection> connection_;
};

TEST_F(EngineFileTest, InsertSelectUpdateDeleteWithParameters) {
  // Execute returns the number of rows affected, which is one for each single-row insert.
  EXPECT_EQ(Insert(1, "Smith", "2020-03-04 10:30"), 1u);
  EXPECT_EQ(Insert(2, "Jones", "03/05/2020"), 1u);
  // The doubled quote in 'O''Neil' stands for one quote, and & joins text, which gives "long note"
  // in Note.
  EXPECT_EQ(connection_->Execute("insert into Orders (Id, Name, Amount, Paid, Ratio, Note) values "
                                 "(3, 'O''Neil', 12.34567, True, 0.5, 'long ' & 'note')"),
            1u);

  QueryResult all = connection_->Query("select * from [Orders] order by [Id]");
  ASSERT_EQ(all.columns.size(), 7u);
  EXPECT_EQ(all.columns[1].name, "Name");
  // Declared types are reported in SQL terms: Text(10) becomes VARCHAR(10).
  EXPECT_EQ(all.columns[1].declared_type, "VARCHAR(10)");
  EXPECT_EQ(all.columns[3].declared_type, "DATETIME");
  ASSERT_EQ(all.rows.size(), 3u);
  EXPECT_EQ(all.rows[0][3].kind, ValueKind::kDateTime);
  EXPECT_EQ(OleDateToIsoText(all.rows[0][3].real), "2020-03-04 10:30:00");
  EXPECT_EQ(OleDateToIsoText(all.rows[1][3].real), "2020-03-05");
  EXPECT_EQ(all.rows[2][1].bytes, "O'Neil");
  EXPECT_EQ(all.rows[2][2].kind, ValueKind::kCurrency);
  // 12.34567 is rounded to ten-thousandths, giving 123457.
  EXPECT_EQ(all.rows[2][2].integer, 123457);
  EXPECT_EQ(all.rows[2][4].kind, ValueKind::kBoolean);
  EXPECT_EQ(all.rows[2][4].integer, 1);
  EXPECT_EQ(all.rows[0][4].integer, 0) << "Yes/No has no null";
  EXPECT_EQ(all.rows[2][6].bytes, "long note");

  EXPECT_EQ(connection_->Execute("update [Orders] set [Name]=:p_Name_0 \r\nwhere [Id]=:p_Id_0 ",
                                 {{"p_Name_0", Text("Brown")}, {"p_Id_0", Integer(2)}}),
            1u);
  // An update that matches no row is not an error and reports zero.
  EXPECT_EQ(connection_->Execute("update [Orders] set [Name]='x' where [Id]=99"), 0u);
  EXPECT_EQ(Count("where [Name] = 'Brown'"), 1);
  EXPECT_EQ(Count("where [Name] = 'bROWN'"), 1) << "text compares without regard to case";
  // # delimits a date literal. Only row 2, placed on 5 March, is on or after it.
  EXPECT_EQ(Count("where [Placed] >= #3/5/2020#"), 1);
  // Text compared with a Date/Time column is read as a date, as Access reads it.
  EXPECT_EQ(Count("where [Placed] = '2020-03-04 10:30'"), 1);
  // Row 1 at 10:30 on 4 March falls between midnight of 4 March and midnight of 5 March. Row 2 is
  // excluded because it equals the upper bound, which is not included.
  EXPECT_EQ(Count("where [Placed] > '03/04/2020' and [Placed] < '2020-03-05'"), 1);
  // Equality with Null matches nothing, not even row 3, whose Placed was never set.
  EXPECT_EQ(Count("where [Placed] = Null"), 0);
  EXPECT_EQ(Count("where [Placed] in ('2020-03-04 10:30', '2020-03-05')"), 2);
  EXPECT_EQ(ErrorOf([&] { Count("where [Placed] = 'soon'"); }),
            "VellutabDB: Cannot convert \"soon\" to Date/Time for column \"Placed\".");
  // The text parameter is read as a date to match row 2's Placed, so only that row's Ratio
  // changes.
  EXPECT_EQ(connection_->Execute("update [Orders] set [Ratio]=1 \r\nwhere [Placed]=:p_Placed_0 ",
                                 {{"p_Placed_0", Text("2020-03-05")}}),
            1u);
  // * is the wildcard of like, so 'S*h' matches "Smith".
  EXPECT_EQ(Count("where [Name] like 'S*h'"), 1);
  EXPECT_EQ(Count("where [Paid] = True"), 1);
  // Rows 1 and 2 have Id below 3, so two rows are removed and only "O'Neil" is left.
  EXPECT_EQ(connection_->Execute("delete from [Orders] where [Id] < 3"), 2u);
  EXPECT_EQ(Count(), 1);

  // Even with no rows, the result still lists the selected columns.
  QueryResult top = connection_->Query("select top 1 [Id] from [Orders] where 1=0");
  EXPECT_TRUE(top.rows.empty());
  EXPECT_EQ(top.columns.size(), 1u);

  // Committed as it ran: a second opener sees the row.
  connection_.reset();
  auto reopened = Connection::Open(path_, UsOptions());
  QueryResult left = reopened->Query("select [Name], Format([Amount], 'Fixed') from [Orders]");
  ASSERT_EQ(left.rows.size(), 1u);
  EXPECT_EQ(left.rows[0][0].bytes, "O'Neil");
  // Format 'Fixed' shows two decimals, so the stored 12.3457 appears as 12.35.
  EXPECT_EQ(left.rows[0][1].bytes, "12.35");
}

TEST_F(EngineFileTest, RefusedValuesNameColumnAndValueAndChangeNothing) {
  // Every statement here must be refused. Count() at the end checks that the one row inserted
  // before them is still the only row.
  const std::pair<std::string, std::string> cases[] = {
      {"insert into Orders (Id, Name) values (1, 'far too long')",
       "VellutabDB: The field is too small for the value \"far too long\" (column \"Name\", 10 "
       "characters at most)."},
      {"insert into Orders (Id, Placed) values (1, '31/31/2020')",
       "VellutabDB: Cannot convert \"31/31/2020\" to Date/Time for column \"Placed\"."},
      {"insert into Orders (Id) values (3000000000)",
       "VellutabDB: Overflow: the value \"3000000000\" is out of range for column \"Id\""},
      {"insert into Orders (Name) values ('x')",
       "VellutabDB: Column \"Id\" requires a value (null not allowed)."},
      {"update Orders set Id = Null", "VellutabDB: Column \"Id\" requires a value"},
      {"insert into Nowhere (a) values (1)", "VellutabDB: Table \"Nowhere\" not found."},
      {"select Nope from Orders", "VellutabDB: Column \"Nope\" not found."},
      {"select * fro Orders", "VellutabDB: Syntax error at position 10 near \"fro\""},
      {"truncate table [Orders]", "VellutabDB: TRUNCATE TABLE is not supported."},
      {"select Nonsense(Id) from Orders",
       "VellutabDB: Undefined function \"Nonsense\" in expression."},
      {"select Mid() from Orders", "VellutabDB: Mid takes two or three arguments."},
      {"select Year(1, 2) from Orders",
       "VellutabDB: Wrong number of arguments used with function \"Year\"."},
      {"pragma table_info(Orders)", "VellutabDB: The statement \"pragma\" is not supported."},
      {"delete from Orders; delete from Orders", "Only one statement can be run at a time."},
      {"delete from Orders; 'open", "A string is not closed."},
  };
  Insert(7, "kept");
  for (const auto& [sql, message] : cases) {
    // Streamed text is built only when the check fails, so the statement runs a second time only
    // to print the actual message.
    EXPECT_NE(ErrorOf([&] { connection_->Execute(sql); }).find(message), std::string::npos)
        << sql << "\n"
        << ErrorOf([&] { connection_->Execute(sql); });
  }
  EXPECT_NE(ErrorOf([&] {
              // The statement uses :nope but only "other" is bound. The expected message names the
              // bound parameter that the statement does not have.
              connection_->Execute("delete from Orders where Id = :nope", {{"other", Integer(1)}});
            }).find("Parameter \":other\" not found"),
            std::string::npos);
  EXPECT_EQ(Count(), 1);
}

TEST_F(EngineFileTest, TransactionsCommitRollBackAndSurviveAFailedStatement) {
  connection_->BeginTransaction();
  Insert(1, "a");
  Insert(2, "b");
  // The second row of this statement fails: the first row it wrote is undone, the transaction
  // goes on with rows 1 and 2.
  std::string error = ErrorOf([&] {
    connection_->Execute(
        "insert into Orders (Id, Name) select Id + 10, Name & 'xxxxxxxxxx' from "
        "Orders order by Id");
  });
  EXPECT_NE(error.find("too small"), std::string::npos) << error;
  EXPECT_TRUE(connection_->InTransaction());
  EXPECT_EQ(Count(), 2);
  // A failing update of several rows leaves every row as it was.
  error = ErrorOf([&] {
    // For Id 1 the IIf adds '!' and "a!" fits, but for Id 2 'too long text' does not fit. The
    // whole update is undone, so row 1 is still named 'a'.
    connection_->Execute("update Orders set Name = Name & IIf(Id = 2, 'too long text', '!')");
  });
  EXPECT_NE(error.find("too small"), std::string::npos) << error;
  EXPECT_EQ(Count("where Name = 'a'"), 1);
  connection_->Execute("delete from Orders where Id = 2");
  // Row 1 is committed here, row 2 having been deleted first. The rollback below only undoes what
  // follows the next BeginTransaction.
  connection_->Commit();
  EXPECT_FALSE(connection_->InTransaction());

  connection_->BeginTransaction();
  Insert(3, "c");
  connection_->Execute("delete from Orders");
  EXPECT_EQ(Count(), 0);
  // The rollback removes row 3 and brings back the deleted row 1, so one row is left.
  connection_->Rollback();
  EXPECT_EQ(Count(), 1);

  connection_.reset();
  auto reopened = Connection::Open(path_, UsOptions());
  QueryResult rows = reopened->Query("select Id, Name from Orders");
  ASSERT_EQ(rows.rows.size(), 1u);
  // Only the row committed in the first transaction is in the file after reopening.
  EXPECT_EQ(rows.rows[0][0].integer, 1);
}

TEST_F(EngineFileTest, KeyedTablesCheckKeysAndUndoFailedStatements) {
  connection_->Execute(
      "create table [Keyed] (\r\n[Code] Long not null ,\r\n[Name] Text(20),\r\n"
      "CONSTRAINT pk_Keyed PRIMARY KEY([Code])\r\n)");
  // The prepared statement is bound again before each Execute. Bind takes the name without its
  // colon.
  auto insert = connection_->Prepare("insert into [Keyed] ([Code],[Name]) values (:c, :n)");
  connection_->BeginTransaction();
  for (int code = 1; code <= 300; ++code) {
    insert->Bind("c", Integer(code));
    insert->Bind("n", Text("n" + std::to_string(code)));
    EXPECT_EQ(insert->Execute(), 1u);
  }
  // Code 7 is already among 1 to 300, so the primary key refuses it.
  insert->Bind("c", Integer(7));
  EXPECT_NE(ErrorOf([&] { insert->Execute(); }).find("is already in unique index"),
            std::string::npos);
  EXPECT_EQ(ErrorOf([&] { connection_->Execute("insert into Keyed (Name) values ('x')"); }),
            "VellutabDB: Column \"Code\" requires a value (null not allowed).");
  // Two rows in, then a duplicate: the two are undone, the transaction goes on.
  EXPECT_NE(ErrorOf([&] {
              // Rows 1001 and 1002 go in first, then the union's row 5 duplicates an existing key.
              // Both new rows are undone, so the count stays 300.
              connection_->Execute(
                  "insert into Keyed (Code, Name) select Code + 1000, Name from "
                  "Keyed where Code in (1, 2) union all select 5, 'dup'");
            }).find("already in unique index"),
            std::string::npos);
  EXPECT_EQ(connection_->Query("select count(*) from Keyed").rows[0][0].integer, 300);
  EXPECT_EQ(connection_->Execute("update Keyed set Name = 'changed' where Code = 150"), 1u);
  connection_->Commit();
  QueryResult row =
      connection_->Query("select Name from Keyed where Code = :c", {{"c", Integer(150)}});
  ASSERT_EQ(row.rows.size(), 1u);
  EXPECT_EQ(row.rows[0][0].bytes, "changed");
  // Codes 101 to 300 make 200 rows, leaving codes 1 to 100.
  EXPECT_EQ(connection_->Execute("delete from Keyed where Code > 100"), 200u);
  EXPECT_EQ(connection_->Query("select count(*) from Keyed where Code = 200").rows[0][0].integer,
            0);
  EXPECT_EQ(connection_->Query("select max(Code) from Keyed").rows[0][0].integer, 100);
  // Found through the primary key, a row is changed as soon as it is found: its key and its
  // length may change, a change to a key already taken leaves it as it was.
  EXPECT_EQ(connection_->Execute(
                "update Keyed set Code = 1050, Name = 'a longer name now' where Code = 50"),
            1u);
  EXPECT_EQ(connection_->Query("select Name from Keyed where Code = 1050").rows.size(), 1u);
  EXPECT_EQ(connection_->Query("select count(*) from Keyed where Code = 50").rows[0][0].integer, 0);
  EXPECT_NE(ErrorOf([&] {
              // Code 2 is taken, so the key change is refused and row 3 keeps its code.
              connection_->Execute("update Keyed set Code = 2 where Code = 3");
            }).find("already in unique index"),
            std::string::npos);
  EXPECT_EQ(connection_->Query("select count(*) from Keyed where Code = 3").rows[0][0].integer, 1);
  EXPECT_EQ(connection_->Execute("delete from Keyed where Code = 1050"), 1u);
  // Code 50 was moved to 1050 and then deleted, so 100 rows become 99.
  EXPECT_EQ(connection_->Query("select count(*) from Keyed").rows[0][0].integer, 99);
  // A statement refused at its second row puts the first back as it was before the statement,
  // whether the rows were found through the key or by a scan, and another row was looked up on
  // the way.
  connection_->Execute("insert into Keyed (Code, Name) values (1061, 'taken')");
  connection_->Execute("insert into Keyed (Code, Name) values (2070, 'taken')");
  const auto names = [&] {
    std::string listed;
    for (const auto& found :
         connection_
             ->Query("select Code, Name from Keyed where Code in (60, 61, 70, 1060, 2061) "
                     "order by Code")
             .rows) {
      listed += std::to_string(found[0].integer) + "=" + found[1].bytes + " ";
    }
    return listed;
  };
  // Only the original rows may be listed. A leftover 1060 or 2061 would mean a row moved before
  // the refusal was not put back.
  const std::string before = "60=n60 61=n61 70=n70 ";
  connection_->BeginTransaction();
  std::string error = ErrorOf([&] {
    connection_->Execute(
        "update Keyed set Code = Code + 1000, Name = (select Name from Keyed where Code = 70) "
        "where Code >= 60 and Code <= 61");
  });
  EXPECT_NE(error.find("already in unique index"), std::string::npos) << error;
  EXPECT_EQ(error.find("could not be undone"), std::string::npos) << error;
  EXPECT_EQ(names(), before);
  // The transaction is still usable after the refused statement, and row 61 can be changed
  // normally.
  EXPECT_EQ(connection_->Execute("update Keyed set Name = 'changed' where Code = 61"), 1u);
  EXPECT_EQ(connection_->Query("select Name from Keyed where Code = 61").rows[0][0].bytes,
            "changed");
  connection_->Rollback();
  connection_->BeginTransaction();
  error = ErrorOf([&] {
    connection_->Execute(
        "update Keyed set Code = Code + 2000, Name = (select Name from Keyed where Code = 70) "
        "where Name in ('n61', 'n70')");
  });
  EXPECT_NE(error.find("already in unique index"), std::string::npos) << error;
  EXPECT_EQ(names(), before);
  connection_->Rollback();

  // Text keys: looked up through the index, compared without regard to case.
  connection_->Execute("create table Names (N Text(20) primary key)");
  connection_->Execute("insert into Names values ('Smith')");
  connection_->Execute("insert into Names values ('Smithson')");
  // 'SMITH' equals 'Smith' when case is ignored, so the text primary key refuses it.
  EXPECT_NE(ErrorOf([&] { connection_->Execute("insert into Names values ('SMITH')"); }), "");
  // Lookups on the key ignore case but not length. "Smit" is only a prefix, and "Smith " with its
  // trailing space is a different value, so both count zero.
  for (const auto& [wanted, count] : {std::pair<std::string, std::int64_t>{"SMITH", 1},
                                      {"smithson", 1},
                                      {"Smit", 0},
                                      {"Smith ", 0}}) {
    EXPECT_EQ(connection_->Query("select count(*) from Names where N = :n", {{"n", Text(wanted)}})
                  .rows[0][0]
                  .integer,
              count)
        << wanted;
  }
}

TEST_F(EngineFileTest, CreateAndDropTablesThroughSql) {
  connection_->Execute(
      "create table [Sales] (\r\n[Order Date] DateTime,\r\n[Amount] Number,\r\n[Name] Text(255) "
      "not null ,\r\nCONSTRAINT pk_Sales PRIMARY KEY([Name])\r\n)");
  QueryResult empty = connection_->Query("select * from [Sales] where 1=0");
  ASSERT_EQ(empty.columns.size(), 3u);
  EXPECT_EQ(empty.columns[0].name, "Order Date");
  // A column declared Number is reported as DOUBLE.
  EXPECT_EQ(empty.columns[1].declared_type, "DOUBLE");
  // Table names are compared without regard to case, so [sales] clashes with [Sales].
  EXPECT_NE(ErrorOf([&] { connection_->Execute("create table [sales] (a long)"); }), "");
  EXPECT_EQ(ErrorOf([&] { connection_->Execute("delete from MSysObjects"); }),
            "VellutabDB: Table \"MSysObjects\" is a system table; it cannot be changed.");
  connection_->Execute("create table [Keys] ([K] GUID, [B] Binary(4))");
  // The GUID text is stored as a GUID and 'abc' as binary bytes. The WHERE clause then compares
  // the GUID column with text.
  connection_->Execute("insert into Keys values ('{00112233-4455-6677-8899-AABBCCDDEEFF}', 'abc')");
  QueryResult keys = connection_->Query(
      "select K, B, K & '' from Keys where K = "
      "'{00112233-4455-6677-8899-AABBCCDDEEFF}'");
  ASSERT_EQ(keys.rows.size(), 1u);
  EXPECT_EQ(keys.rows[0][0].kind, ValueKind::kGuid);
  EXPECT_EQ(GuidToText(keys.rows[0][0].bytes), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  EXPECT_EQ(keys.rows[0][1].kind, ValueKind::kBinary);
  EXPECT_EQ(keys.rows[0][1].bytes, "abc");
  EXPECT_EQ(keys.rows[0][2].kind, ValueKind::kText);
  connection_->Execute("insert into Sales values (#2020-01-01#, 1, 'a')");
  connection_->Execute("insert into Sales values (#2020-01-02#, 1, 'b')");
  EXPECT_NE(ErrorOf([&] {
              // Both rows have Amount 1, so building a unique index on Amount fails.
              connection_->Execute("create unique index ix_Amount on [Sales] ([Amount])");
            }).find("already in unique index"),
            std::string::npos);
  connection_->Execute("create index ix_Amount on [Sales] ([Amount] desc)");
  EXPECT_EQ(connection_->Query("select count(*) from Sales where Amount = 1").rows[0][0].integer,
            2);
  connection_->Execute("drop index ix_Amount on [Sales]");
  // The index is gone after the first drop, so dropping it again is an error.
  EXPECT_NE(ErrorOf([&] { connection_->Execute("drop index ix_Amount on [Sales]"); }), "");
  connection_->Execute("drop table [Sales]");
  EXPECT_EQ(ErrorOf([&] { connection_->Query("select * from [Sales]"); }),
            "VellutabDB: Table \"Sales\" not found.");
}

TEST(ConnectionTest, OpeningFailuresUseTheCatalogue) {
  EXPECT_EQ(ErrorOf([] { Connection::Open("/nonexistent/x.mdb"); }),
            "VellutabDB: Could not find file \"/nonexistent/x.mdb\".");
  std::string protected_file = SamplePath("password-ucanaccess.mdb");
  // SamplePath returns an empty path when the sample files are absent. The error for a missing
  // file is checked before this skip, so it runs either way.
  if (protected_file.empty()) GTEST_SKIP() << "sample files absent";
  ConnectionOptions options;
  options.read_only = true;
  options.password = "wrong";
  EXPECT_EQ(ErrorOf([&] { Connection::Open(protected_file, options); }),
            "VellutabDB: Not a valid password.");
}

TEST(ConnectionTest, SelectsFromRealFiles) {
  std::string path = SamplePath("testV2003.mdb");
  if (path.empty()) GTEST_SKIP() << "sample files absent";
  ConnectionOptions options = UsOptions();
  options.read_only = true;
  auto connection = Connection::Open(path, options);
  QueryResult result = connection->Query(
      "select top 1 A, C, D, E, F, G, H, I, Year(G), Format(G, 'yyyy-mm-dd'), Len(B), "
      "Mid(A, 2, 3), UCase(Left(A, 2)), IIf(I, 'yes', 'no') from Table1 where A like 'abc*' "
      "order by A");
  ASSERT_EQ(result.rows.size(), 1u);
  const auto& row = result.rows[0];
  EXPECT_EQ(row[0].bytes, "abcdefg");
  EXPECT_EQ(row[1].integer, 2);
  EXPECT_EQ(row[2].integer, 222);
  EXPECT_EQ(row[3].integer, 333333333);
  EXPECT_DOUBLE_EQ(row[4].real, 444.555);
  EXPECT_EQ(OleDateToIsoText(row[5].real), "1974-09-21");
  EXPECT_EQ(row[6].kind, ValueKind::kCurrency);
  EXPECT_EQ(row[6].integer, 35000);
  EXPECT_EQ(row[7].kind, ValueKind::kBoolean);
  EXPECT_EQ(row[8].integer, 1974);
  EXPECT_EQ(row[9].bytes, "1974-09-21");
  EXPECT_EQ(row[10].integer, 9);
  EXPECT_EQ(row[11].bytes, "bcd");
  EXPECT_EQ(row[12].bytes, "AB");
  // IIf follows the Yes/No value of column I, whichever it is in the sample.
  EXPECT_EQ(row[13].bytes, row[7].integer ? "yes" : "no");
  EXPECT_EQ(connection->Query("select count(1) from [Table1]").rows[0][0].integer, 2);
  // System tables such as MSysObjects can be read even though writing to them is refused.
  EXPECT_EQ(connection->Query("select count(*) from MSysObjects where Name = 'Table1' and Type = 1")
                .rows[0][0]
                .integer,
            1);
  // Opening with read_only makes every change fail with the path in the message.
  EXPECT_EQ(ErrorOf([&] { connection->Execute("delete from Table1"); }),
            "VellutabDB: The database \"" + path + "\" is open read-only.");
}

// Every equality (and range, for numbers and dates) on the leading column of an index with exact
// keys is answered by an index lookup; the rows it finds must be the rows a full scan finds
// ("+column" keeps SQLite from offering the constraint to the table, so it scans).
TEST(ConnectionTest, IndexLookupsFindWhatScansFind) {
  std::vector<testing::SampleFile> samples = testing::SampleFiles();
  if (samples.empty()) GTEST_SKIP() << "sample files absent";
  int lookups = 0;
  for (const auto& sample : samples) {
    ConnectionOptions options = UsOptions();
    options.read_only = true;
    options.password = sample.password;
    std::unique_ptr<Connection> connection;
    try {
      connection = Connection::Open(sample.path, options);
    } catch (const Error&) {
      // Samples that cannot be opened are skipped without counting as failures.
      continue;  // files the engine refuses are tested elsewhere
    }
    for (const std::string& table_name : connection->Storage().UserTableNames()) {
      auto table = connection->Storage().OpenTable(table_name);
      const TableDefinition& definition = table->Definition();
      for (const RealIndexDefinition& index : definition.real_indexes) {
        const ColumnDefinition* column =
            definition.ColumnByNumber(index.columns.at(0).column_number);
        // Only leading columns of these other types are compared. A column number with no
        // definition is skipped too.
        if (!column || column->type == ColumnType::kMemo || column->type == ColumnType::kBoolean ||
            column->type == ColumnType::kBinary || column->type == ColumnType::kDecimal ||
            column->type == ColumnType::kComplex || column->type == ColumnType::kDateTimeExtended) {
          continue;
        }
        std::string name = "[" + column->name + "]";
        std::string from = " from [" + table_name + "] where ";
        QueryResult values;
        try {
          values = connection->Query("select distinct " + name + " from [" + table_name + "]");
        } catch (const Error& e) {
          ADD_FAILURE() << sample.name << " " << table_name << ": " << e.what();
          continue;
        }
        // At most 20 distinct values are tried per index. The second bound w is taken at (i*7+3)
        // modulo the value count: with 5 values, i=0 picks value 3 and i=1 picks value 0, so range
        // bounds are not always in order.
        for (std::size_t i = 0; i < values.rows.size() && i < 20; ++i) {
          std::vector<Param> params{{"v", values.rows[i][0]},
                                    {"w", values.rows[(i * 7 + 3) % values.rows.size()][0]}};
          std::vector<std::string> conditions{"# = :v",           "# >= :v", "# > :v",
                                              "# < :v",           "# <= :v", "# between :v and :w",
                                              "# > :v and # < :w"};
          // Text columns are only checked for equality, and again with Upper, which needs a lookup
          // that ignores case.
          if (column->type == ColumnType::kText) conditions = {"# = :v", "# = Upper(:v)"};
          for (const std::string& condition : conditions) {
            auto query = [&](const std::string& column_text) {
              std::string where = condition;
              // Every '#' in the condition is replaced by the column text, bracketed or with '+'.
              for (std::size_t at; (at = where.find('#')) != std::string::npos;) {
                where.replace(at, 1, column_text);
              }
              // Conditions without :w bind only v, because a bound parameter the statement lacks
              // is refused.
              if (where.find(":w") == std::string::npos) {
                return connection->Query("select count(*)" + from + where, {params[0]});
              }
              return connection->Query("select count(*)" + from + where, params);
            };
            // The lookup and the scan must count the same rows, for every condition and value.
            EXPECT_EQ(query(name).rows[0][0].integer, query("+" + name).rows[0][0].integer)
                << sample.name << " " << table_name << "." << column->name << " " << condition;
            ++lookups;
          }
        }
      }
    }
  }
  // At least one comparison must have run, so the test cannot pass with nothing checked.
  EXPECT_GT(lookups, 0);
}

TEST(ConnectionTest, SavedSelectQueriesAreViews) {
  std::string path = SamplePath("queryTestV2003.mdb");
  if (path.empty()) GTEST_SKIP() << "sample files absent";
  ConnectionOptions options = UsOptions();
  options.read_only = true;
  auto connection = Connection::Open(path, options);
  QueryResult view = connection->Query("select * from [SelectQuery]");
  EXPECT_EQ(view.columns.size(), 6u);
  // Only select queries act as views. Selecting from a saved update query is refused with its
  // name.
  EXPECT_EQ(ErrorOf([&] { connection->Query("select * from UpdateQuery"); }),
            "VellutabDB: The saved query \"UpdateQuery\" cannot be run: only select queries can "
            "be selected from.");
}

// Calculated columns of an Access 2010 file: rows rewritten here get the results Access stored
// for them, and a new row gets its results computed.
TEST(ConnectionTest, CalculatedColumnsAreComputedAsAccessComputesThem) {
  std::string sample = SamplePath("calcFieldTestV2010.accdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  TempFolder folder;
  // The sample is copied so that writing leaves the shared file unchanged.
  std::string path = folder.Copy(sample);
  // Results SQLite's arithmetic reproduces (not the Single and the 28-digit Decimal ones).
  const std::vector<std::string> compared = {"LastFirst",  "LastFirstLen", "MonthlySalary",
                                             "IsRich",     "AllNames",     "WeeklySalary",
                                             "SalaryTest", "BoolTest",     "DecimalTest"};
  // Reads the compared columns of every row straight from storage, bypassing SQL, so the stored
  // results are what gets checked.
  auto read = [&] {
    auto database = Database::Open(path);
    auto table = database->OpenTable("Table1");
    std::vector<std::vector<Value>> rows;
    for (TableCursor cursor = table->Scan(); cursor.Next();) {
      rows.emplace_back();
      for (const auto& name : compared)
        rows.back().push_back(cursor.Get(*table->ColumnIndex(name)));
    }
    return rows;
  };
  const std::vector<std::vector<Value>> stored = read();
  {
    auto connection = Connection::Open(path, UsOptions());
    // Setting City to itself rewrites every row without changing its inputs. Each rewritten row
    // must keep the results Access stored.
    EXPECT_EQ(connection->Execute("update Table1 set City = City & ''"), stored.size());
    connection->Execute(
        "insert into Table1 (FirstName, LastName, City, Salary, Popularity) values ('Ann', "
        "'Lee', 'Oslo', 260000, 1.5)");
    connection->Commit();
  }
  std::vector<std::vector<Value>> now = read();
  ASSERT_EQ(now.size(), stored.size() + 1);
  for (std::size_t r = 0; r < stored.size(); ++r) {
    for (std::size_t c = 0; c < compared.size(); ++c) {
      // Value's == compares the stored values of both reads one by one.
      EXPECT_TRUE(now[r][c] == stored[r][c]) << "row " << r << " " << compared[c];
    }
  }
  const std::vector<Value>& added = now.back();
  EXPECT_EQ(added[0].bytes, "Lee, Ann");
  // Len("Lee, Ann") is 8.
  EXPECT_EQ(added[1].integer, 8);
  EXPECT_EQ(added[2].integer, 216666667);  // Currency 21666.6667
  EXPECT_EQ(added[3].integer, 1);
  EXPECT_EQ(added[4].bytes, "Lee, Ann=Lee, Ann");
  // The weekly salary 260000 divided by 52 is 5000.
  EXPECT_EQ(DecimalToText(added[5].decimal), "5000");
  // DecimalTest gets 1.5 from Popularity, written with six decimals.
  EXPECT_EQ(DecimalToText(added[8].decimal), "1.500000");
  auto database = Database::Open(path);
  EXPECT_EQ(CheckIndexes(*database), std::vector<std::string>{});
}

// Rows of an Access 2019 table with Date/Time Extended columns (indexed both ways) and a
// calculated one: updates keep the extended values they leave alone, inserts store new ones.
TEST(ConnectionTest, ExtendedDatesAreUpdatedAndInserted) {
  std::string sample = SamplePath("extDateTestV2019.accdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  TempFolder folder;
  std::string path = folder.Copy(sample);
  // Each call reopens the file and shows every stored DateExt value as text, in scan order.
  auto extended = [&] {
    auto database = Database::Open(path);
    auto table = database->OpenTable("Table1");
    std::vector<std::string> shown;
    for (TableCursor cursor = table->Scan(); cursor.Next();)
      shown.push_back(ExtendedDateText(cursor.Get(*table->ColumnIndex("DateExt")).bytes));
    return shown;
  };
  // The values are read before any change, so after the update every old row must show the same
  // extended date.
  std::vector<std::string> expected = extended();
  {
    auto connection = Connection::Open(path, UsOptions());
    EXPECT_EQ(connection->Execute("update Table1 set Field1 = Field1 & '!'"), expected.size());
    connection->Execute(
        "insert into Table1 (Field1, DateExt, DateNormal) values ('a', '2021-06-14 12:45:00', "
        "#2021-06-14 12:45:00#), ('b', -1.25, -1.25), "
        "('c', '0000000000000000000:0000000000000000000:7', Null)");
    connection->Commit();
  }
  expected.insert(expected.end(), {"2021-06-14 12:45:00.0000000", "1899-12-29 06:00:00.0000000",
                                   "0001-01-01 00:00:00.0000000"});
  EXPECT_EQ(extended(), expected);
  auto database = Database::Open(path);
  EXPECT_EQ(CheckIndexes(*database), std::vector<std::string>{});
}

TEST(ConnectionTest, CalculatedColumnsSQLiteCannotComputeRefuseTheRow) {
  std::string sample = SamplePath("calcFieldTestV2010.accdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  TempFolder folder;
  std::string path = folder.Copy(sample);
  {
    // MonthlySalary's expression "[Salary]/12" (in every copy of the properties) becomes a call
    // of a function nobody has.
    std::string bytes = files::ReadWholeFile(path);
    // Each ASCII character is followed by a zero byte, which turns ASCII text into UTF-16LE.
    // Non-ASCII input would not encode correctly this way.
    auto utf16 = [](std::string_view ascii) {
      std::string out;
      for (char c : ascii) {
        out += c;
        out += '\0';
      }
      return out;
    };
    // Both texts are 11 characters long, so the replacement keeps the file's size and every offset
    // in it.
    const std::string from = utf16("[Salary]/12"), to = utf16("Nope(1)+222");
    std::size_t replaced = 0;
    // The search goes on from the replaced spot, and the new text does not contain the old, so
    // each copy is replaced once.
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at)) {
      bytes.replace(at, from.size(), to);
      ++replaced;
    }
    ASSERT_GT(replaced, 0u);
    // The whole file is rewritten and truncated, so nothing of the old contents is left at the
    // end.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  auto connection = Connection::Open(path, UsOptions());
  EXPECT_EQ(ErrorOf([&] {
              connection->Execute("insert into Table1 (FirstName, Salary) values ('Ann', 5)");
            }),
            "VellutabDB: The calculated column \"MonthlySalary\" cannot be computed from the "
            "expression Nope(1)+222: no such function: Nope.");
  // The refused insert added no row, so the sample's four rows are all that remain.
  EXPECT_EQ(connection->Query("select count(*) from Table1").rows[0][0].integer, 4);
}

}  // namespace
}  // namespace vellutab::accessdb::sql
