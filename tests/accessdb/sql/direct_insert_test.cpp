// Plain inserts of bound values run without SQLite; every result must be what the same statement
// gives through SQLite: the stored row, the error text, the undo inside a transaction.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "accessdb/sample_files.h"
#include "accessdb/sql/connection.h"
#include "accessdb/storage/new_database.h"
#include "platform/error.h"

namespace vellutab::accessdb::sql {
namespace {

using testing::TempFolder;

// Builds a Value with every field set, so fields that a kind does not use stay at 0 or empty and
// compare equal between the two databases.
Value Of(ValueKind kind, std::int64_t integer = 0, double real = 0, std::string bytes = "") {
  Value value;
  value.kind = kind;
  value.integer = integer;
  value.real = real;
  value.bytes = std::move(bytes);
  return value;
}
Value Text(std::string text) {
  return Of(ValueKind::kText, 0, 0, std::move(text));
}
Value Integer(std::int64_t number) {
  return Of(ValueKind::kInteger, number);
}
Value Real(double number) {
  return Of(ValueKind::kDouble, 0, number);
}

// [All] has one column of each type the DDL supports, including the limits text(5) and binary(4)
// that some values exceed. [Keyed] has a required primary key for duplicate and missing-value
// errors.
constexpr const char* kTables[] = {
    "create table [All] ([Id] counter, [L] long, [I] short, [B] byte, [Tx] text(5), [M] memo, "
    "[D] double, [S] single, [C] currency, [Dt] datetime, [Y] yesno, [G] guid, [Bin] binary(4), "
    "[Dec] decimal(10,2))",
    "create table [Keyed] ([Code] long not null, [Name] text(10), "
    "CONSTRAINT pk_Keyed PRIMARY KEY([Code]))",
};

// The same tables in two new databases: one connection runs plain inserts itself (the default),
// the other hands them to SQLite.
class DirectInsertTest : public ::testing::Test {
 protected:
  // Index 0 gets direct_inserts and index 1 does not. Both connections use en-US, so dates and
  // numbers in text are read the same way.
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      const std::string path = folder_.Path() + (i == 0 ? "/direct.mdb" : "/sqlite.mdb");
      CreateDatabaseFile(path, {});
      ConnectionOptions options;
      options.locale = *BuiltInLocale("en-US");
      options.direct_inserts = i == 0;
      connections_[i] = Connection::Open(path, options);
      for (const char* table : kTables)
        connections_[i]->Execute(table);
    }
  }

  // Runs `run` on both connections; checks that both raise the same error or none, returns it.
  template <typename Run>
  std::string OnBoth(Run run) {
    // An empty entry means that connection raised nothing, so a returned empty string is the "no
    // error" result.
    std::string errors[2];
    for (int i = 0; i < 2; ++i) {
      try {
        run(*connections_[i]);
      } catch (const Error& e) {
        errors[i] = e.what();
      }
    }
    // Both connections always run, even when the first throws, so a statement that fails on one
    // side only still shows up here.
    EXPECT_EQ(errors[0], errors[1]);
    return errors[0];
  }

  // Every row of `table` is the same in both databases.
  void ExpectSameRows(const std::string& table) {
    // Rows are compared by position, which assumes both SELECTs return rows in insertion order.
    // Values use Value's ==, so kind and every field must match.
    const QueryResult direct = connections_[0]->Query("select * from [" + table + "]");
    const QueryResult through = connections_[1]->Query("select * from [" + table + "]");
    ASSERT_EQ(direct.rows.size(), through.rows.size());
    for (std::size_t r = 0; r < direct.rows.size(); ++r) {
      for (std::size_t c = 0; c < direct.columns.size(); ++c) {
        EXPECT_TRUE(direct.rows[r][c] == through.rows[r][c])
            << table << " row " << r << " column " << direct.columns[c].name;
      }
    }
  }

  TempFolder folder_;
  std::unique_ptr<Connection> connections_[2];
};

// Each of the 13 columns receives each of the 33 values, one row per insert. Many inserts fail,
// for example too-long text, a bad GUID or NaN. OnBoth catches these, so the loop goes on inside
// the same transaction and the failed inserts must leave no row on either side.
TEST_F(DirectInsertTest, EveryColumnTakesEveryKindOfValueAsThroughSqlite) {
  const char* columns[] = {"L", "I", "B", "Tx", "M", "D", "S", "C", "Dt", "Y", "G", "Bin", "Dec"};
  const Value values[] = {
      Value{},
      Integer(0),
      Integer(-1),
      Integer(255),
      Integer(40000),
      Integer(std::numeric_limits<std::int64_t>::max()),
      Real(1.5),
      Real(-0.25),
      Real(43831.75),
      Real(1e300),
      Real(std::nan("")),
      Of(ValueKind::kBoolean, 1),
      Of(ValueKind::kBoolean, 0),
      Of(ValueKind::kCurrency, 123456),
      Of(ValueKind::kDateTime, 0, 43831.5),
      Of(ValueKind::kSingle, 0, 2.5),
      Text(""),
      Text("12"),
      Text(" 12 "),
      Text("1e3"),
      Text("1,234.5"),
      Text("-7"),
      Text("abc"),
      Text("Yes"),
      Text("true"),
      Text("2020-03-04"),
      Text("04/03/2020 13:45"),
      Text("43831"),
      Text("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
      Text("toolongtext"),
      Text("Gr\xC3\xB6\xC3\x9F"),
      Of(ValueKind::kBinary, 0, 0, std::string("\x01\x02\x00\x03", 4)),
      Of(ValueKind::kBinary, 0, 0, std::string("\x01\x02\x00\x03\x04\x05", 6)),
  };
  OnBoth([](Connection& c) { c.BeginTransaction(); });  // one commit, not one per statement
  for (const char* column : columns) {
    // The parameter is named after the column, so each statement text differs and is prepared anew
    // per column.
    const std::string sql =
        std::string("insert into [All] ([") + column + "]) values (:v" + column + ")";
    for (const Value& value : values) {
      SCOPED_TRACE(sql + " with kind " + std::to_string(static_cast<int>(value.kind)) + " " +
                   std::to_string(value.integer) + " " + std::to_string(value.real) + " " +
                   value.bytes);
      OnBoth([&](Connection& connection) {
        connection.Execute(sql, {{std::string("v") + column, value}});
      });
    }
  }
  OnBoth([](Connection& c) { c.Commit(); });
  ExpectSameRows("All");
}

TEST_F(DirectInsertTest, PreparedInsertsKeepKeysTransactionsAndTheirTable) {
  std::unique_ptr<Statement> inserts[2];
  OnBoth([&](Connection& connection) {
    connection.BeginTransaction();
    // Names in another letter case, bracketed or not, in another order than the table's, and
    // the same parameter twice.
    auto insert = connection.Prepare("INSERT INTO keyed (name, [CODE]) VALUES (:n, :c);");
    // The statement's address is what tells the two connections apart, so each prepared insert is
    // stored in the slot of its own connection.
    const int i = &connection == connections_[0].get() ? 0 : 1;
    for (int code = 1; code <= 50; ++code) {
      insert->Bind("c", Integer(code));
      insert->Bind("n", Text("n" + std::to_string(code)));
      EXPECT_EQ(insert->Execute(), 1u);
    }
    inserts[i] = std::move(insert);
  });
  // Only "c" is rebound, so "n" keeps its last value "n50". Code 7 was inserted earlier, so the
  // insert breaks the primary key.
  for (int i = 0; i < 2; ++i)
    inserts[i]->Bind("c", Integer(7));
  const std::string duplicate =
      OnBoth([&](Connection& c) { inserts[&c == connections_[0].get() ? 0 : 1]->Execute(); });
  EXPECT_NE(duplicate.find("already in unique index"), std::string::npos) << duplicate;
  // Code is NOT NULL and has no auto number, so leaving it out must raise exactly this text on
  // both sides.
  EXPECT_EQ(OnBoth([](Connection& c) {
              c.Execute("insert into Keyed (Name) values (:n)", {{"n", Text("x")}});
            }),
            "VellutabDB: Column \"Code\" requires a value (null not allowed).");
  // The first insert stores code 51, with the same parameter bound to both columns. The second
  // fails because Name is text(10) and the value has 15 characters. OnBoth returns the second
  // statement's error.
  EXPECT_NE(OnBoth([](Connection& c) {
              c.Execute("insert into Keyed (Code, Name) values (:c, :c)", {{"c", Integer(51)}});
              c.Execute("insert into Keyed (Code, Name) values (:c, :n)",
                        {{"c", Integer(52)}, {"n", Text("longer than ten")}});
            }).find("too small"),
            std::string::npos);
  OnBoth([](Connection& c) { c.Commit(); });
  ExpectSameRows("Keyed");
  // 50 prepared inserts plus code 51. The duplicate 7, the missing Code and code 52 all failed
  // without leaving a row.
  EXPECT_EQ(connections_[0]->Query("select count(*) from Keyed").rows[0][0].integer, 51);

  // After the table changes shape the prepared statement follows it; once it is gone, the
  // statement says so as SQLite does.
  OnBoth([](Connection& c) { c.Execute("create index ix_Name on Keyed (Name)"); });
  for (int i = 0; i < 2; ++i) {
    // Both parameters are rebound, so the row after the new index is (60, "after") on both sides.
    inserts[i]->Bind("c", Integer(60));
    inserts[i]->Bind("n", Text("after"));
  }
  OnBoth([&](Connection& c) { inserts[&c == connections_[0].get() ? 0 : 1]->Execute(); });
  ExpectSameRows("Keyed");
  OnBoth([](Connection& c) { c.Execute("drop table Keyed"); });
  // Both connections must raise the same text, and it must not be empty, when the prepared
  // insert's table is gone.
  EXPECT_NE(OnBoth([&](Connection& c) { inserts[&c == connections_[0].get() ? 0 : 1]->Execute(); }),
            "");
  // An unknown column must also fail with the same non-empty text on both sides.
  EXPECT_NE(OnBoth([](Connection& c) {
              c.Execute("insert into [All] ([Nope]) values (:x)", {{"x", Integer(1)}});
            }),
            "");
}

}  // namespace
}  // namespace vellutab::accessdb::sql
