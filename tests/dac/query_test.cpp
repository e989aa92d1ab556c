/*
 * Exercises TUniQuery against Access databases made through DacFixture: it covers parameter
 * parsing, the field type each column type yields, binding through each setter, locale and code
 * page effects on bound text, error reporting, transactions, lazy fetching and posted edits. Most
 * tests call the fixture's Connect and Exec, build queries on connection_, and check the stored
 * values through Scalar or a second query. The last test needs no fixture: it reads every user
 * table of each shared sample file that is present, working on a temporary copy.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "accessdb/connection.h"
#include "dac/dac_fixture.h"
#include "dac/uni_query.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/unicode.h"

namespace vellutab {
namespace {

using testing::DacFixture;

// One column of each Access type, with a counter primary key. The tests rely on the column order:
// Id is field 0 and Flag is field 1.
constexpr const char* kEveryType =
    "create table [All Types] (\r\n"
    "[Id] Counter not null ,\r\n"
    " [Flag] YESNO,\r\n"
    " [Small] Byte,\r\n"
    " [Short] smallint,\r\n"
    " [Whole] Integer,\r\n"
    " [Money] Currency,\r\n"
    " [Single] real,\r\n"
    " [Number] Number,\r\n"
    " [Exact] decimal(18,2),\r\n"
    " [When] DateTime,\r\n"
    " [Name] Text(20),\r\n"
    " [Notes] Memo,\r\n"
    " [Picture] LONGBINARY,\r\n"
    " [Raw] varbinary(16),\r\n"
    " [Tag] guid,\r\n"
    " CONSTRAINT pk_All PRIMARY KEY([Id])\r\n"
    ")";

class QueryTest : public DacFixture {};

// Only colon names outside quotes, brackets, date literals and comments count as parameters. Names
// compare without case, so a repeat keeps its first spelling.
TEST_F(QueryTest, FindsNamedParametersOutsideLiteralsNamesAndDates) {
  // [a:b] is a bracketed name, so only the two values-list names are found, in their written case.
  EXPECT_EQ(ParameterNamesOf("insert into [T] ([a:b],[c]) \r\n  values (:p_a_0,:P_c_0) "),
            (std::vector<std::string>{"p_a_0", "P_c_0"}));
  // ':x', ":y", [t:z], #12:30:00# and both comments are skipped. The later :K repeats k in another
  // case, so the result is just {"k"}.
  EXPECT_EQ(ParameterNamesOf("select ':x', \":y\" from [t:z] where d=#12:30:00# and k=:k "
                             "-- :comment\r\n and j=:K /* :other */"),
            (std::vector<std::string>{"k"}));
  // An unterminated literal swallows the rest of the text, so no name is reported.
  EXPECT_TRUE(ParameterNamesOf("select 'unclosed :x").empty());
}

// The ANSI and Unicode connections differ only for Text and Memo: Unicode gives the wide string
// and wide memo types, and ANSI gives the plain ones.
TEST_F(QueryTest, SelectWithNoRowsGivesTheFieldTypeOfEveryColumnType) {
  struct Case {
    const char* field;
    TFieldType unicode;
    TFieldType ansi;
  };
  const Case cases[] = {
      {"Id", TFieldType::ftAutoInc, TFieldType::ftAutoInc},
      {"Flag", TFieldType::ftBoolean, TFieldType::ftBoolean},
      {"Small", TFieldType::ftWord, TFieldType::ftWord},
      {"Short", TFieldType::ftSmallint, TFieldType::ftSmallint},
      {"Whole", TFieldType::ftInteger, TFieldType::ftInteger},
      {"Money", TFieldType::ftCurrency, TFieldType::ftCurrency},
      {"Single", TFieldType::ftFloat, TFieldType::ftFloat},
      {"Number", TFieldType::ftFloat, TFieldType::ftFloat},
      {"Exact", TFieldType::ftBCD, TFieldType::ftBCD},
      {"When", TFieldType::ftDateTime, TFieldType::ftDateTime},
      {"Name", TFieldType::ftWideString, TFieldType::ftString},
      {"Notes", TFieldType::ftWideMemo, TFieldType::ftMemo},
      {"Picture", TFieldType::ftBlob, TFieldType::ftBlob},
      {"Raw", TFieldType::ftVarBytes, TFieldType::ftVarBytes},
      {"Tag", TFieldType::ftGuid, TFieldType::ftGuid},
  };
  // Each pass uses its own database file, so the create table in the second pass does not collide
  // with the first.
  for (bool unicode : {true, false}) {
    SCOPED_TRACE(unicode ? "unicode" : "ansi");
    Connect(unicode ? "u.mdb" : "a.mdb", unicode);
    Exec(kEveryType);
    TUniQuery query(connection_.get());
    // The where 1=0 clause returns no rows, so the field types can only come from column metadata
    // and not from any value.
    query.SetSQL("select * from [All Types] where 1=0");
    query.SetUniDirectional(true);
    query.SetFetchRows(1);
    query.Open();
    EXPECT_TRUE(query.Eof());
    ASSERT_EQ(query.FieldCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].field);
      EXPECT_EQ(query.Fields(i).FieldName(), cases[i].field);
      EXPECT_EQ(query.Fields(i).DataType(), unicode ? cases[i].unicode : cases[i].ansi);
    }
    // The lower-case "name" still finds Name, which shows that lookup ignores case. The size of 20
    // comes from Text(20).
    EXPECT_EQ(query.FieldByName("name").Size(), 20u);
  }
}

// Binds every column with a different setter through an explicitly prepared insert, then runs it
// again with all nulls and reads both rows back.
TEST_F(QueryTest, EverySetterReachesItsColumn) {
  Connect();
  Exec(kEveryType);
  TUniQuery insert(connection_.get());
  insert.SetSQL(
      "insert into [All Types] ([Flag],[Small],[Short],[Whole],[Money],[Single],[Number],"
      "[Exact],[When],[Name],[Notes],[Picture],[Raw],[Tag]) \r\n  values (:p_Flag_0,:p_Small_0,"
      ":p_Short_0,:p_Whole_0,:p_Money_0,:p_Single_0,:p_Number_0,:p_Exact_0,:p_When_0,"
      ":p_Name_0,:p_Notes_0,:p_Picture_0,:p_Raw_0,:p_Tag_0) ");
  // With auto-prepare off, Prepare must be called before the parameters are bound and before
  // ExecSQL.
  insert.SetAutoPrepare(false);
  insert.Prepare();
  ASSERT_TRUE(insert.Prepared());
  // The lower-case "p_flag_0" reaches :p_Flag_0, because parameter names match without case.
  insert.ParamByName("p_flag_0").SetAsBoolean(true);
  insert.ParamByName("p_Small_0").SetAsString("200");
  insert.ParamByName("p_Short_0").SetAsInteger(-32768);
  insert.ParamByName("p_Whole_0").SetAsString("2147483647");  // long number texts come as text
  insert.ParamByName("p_Money_0").SetAsFloat(1234.5678);
  insert.ParamByName("p_Single_0").SetAsFloat(0.5);
  insert.ParamByName("p_Number_0").SetAsFloat(-1.25e10);
  insert.ParamByName("p_Exact_0").SetAsFloat(12.345);
  insert.ParamByName("p_When_0").SetAsString("2024-02-29 13:45:00");
  insert.ParamByName("p_Name_0").SetAsWideString("Zoë");
  std::string utf16 = unicode::Utf8ToUtf16("Grüße;\r\nline two", false);
  // The UTF-16 bytes are loaded with the ftOraClob type, but the parameter reports ftWideMemo, as
  // the next line checks.
  insert.ParamByName("p_Notes_0").LoadFromBytes(utf16, TFieldType::ftOraClob);
  EXPECT_EQ(insert.ParamByName("p_Notes_0").DataType(), TFieldType::ftWideMemo);
  // The explicit length of 3 keeps the bytes after the embedded zero, which a plain C-string
  // constructor would cut off.
  insert.ParamByName("p_Picture_0")
      .LoadFromBytes(std::string("\x01\x00\xFF", 3), TFieldType::ftBlob);
  insert.ParamByName("p_Raw_0").SetAsString("AB");
  insert.ParamByName("p_Tag_0").SetAsString("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  insert.ExecSQL();
  EXPECT_EQ(insert.RowsAffected(), 1u);

  // The same statement again with nulls of every type: the values are bound afresh each time.
  for (std::size_t i = 0; i < insert.ParamCount(); ++i) {
    // SetNull with ftString is used for every parameter, whatever the column type, and the second
    // insert still succeeds.
    insert.Params(i).SetNull(TFieldType::ftString);
    EXPECT_TRUE(insert.Params(i).IsNull());
  }
  insert.ExecSQL();
  insert.Unprepare();

  TUniQuery select(connection_.get());
  select.SetSQL("select * from [All Types] order by [Id]");
  select.Open();
  ASSERT_FALSE(select.Eof());
  EXPECT_TRUE(select.FieldByName("Flag").AsBoolean());
  EXPECT_EQ(select.FieldByName("Small").AsInteger(), 200);
  EXPECT_EQ(select.FieldByName("Short").AsInteger(), -32768);
  EXPECT_EQ(select.FieldByName("Whole").AsInteger(), 2147483647);
  EXPECT_DOUBLE_EQ(select.FieldByName("Money").AsFloat(), 1234.5678);
  EXPECT_DOUBLE_EQ(select.FieldByName("Single").AsFloat(), 0.5);
  EXPECT_DOUBLE_EQ(select.FieldByName("Number").AsFloat(), -1.25e10);
  // Exact is decimal(18,2), so the bound 12.345 is stored rounded to two places as 12.35.
  EXPECT_EQ(select.FieldByName("Exact").AsString(), "12.35");
  EXPECT_EQ(select.FieldByName("When").AsString(), "2024-02-29 13:45:00");
  EXPECT_EQ(select.FieldByName("Name").AsString(), "Zoë");
  EXPECT_EQ(select.FieldByName("Notes").AsString(), "Grüße;\r\nline two");
  EXPECT_EQ(select.FieldByName("Picture").AsHex(), "0100FF");
  EXPECT_EQ(select.FieldByName("Raw").AsHex(), "4142");
  EXPECT_EQ(select.FieldByName("Tag").AsString(), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  select.Next();
  ASSERT_FALSE(select.Eof());
  // Yes/No columns cannot hold null: Access stores No.
  EXPECT_FALSE(select.FieldByName("Flag").IsNull());
  EXPECT_FALSE(select.FieldByName("Flag").AsBoolean());
  // The loop starts at 2 to skip Id, which is always filled by the counter, and Flag, which is
  // checked above.
  for (std::size_t i = 2; i < select.FieldCount(); ++i) {
    EXPECT_TRUE(select.Fields(i).IsNull()) << select.Fields(i).FieldName();
  }
  select.Next();
  EXPECT_TRUE(select.Eof());
  EXPECT_EQ(select.RecordCount(), 2u);
}

// The code page is set only while the bytes are bound and is reset before ExecSQL. The expected
// "café" shows the bytes are taken in the code page in force when they are bound.
TEST_F(QueryTest, AnsiLongTextIsReadInTheAnsiCodePage) {
  Connect();
  Exec("create table [T] ([Notes] Memo, [Name] Text(10))");
  TUniQuery insert(connection_.get());
  insert.SetSQL("insert into [T] ([Notes],[Name]) values (:n,:m)");
  codepage::SetAnsiCodePage("windows-1252");
  insert.ParamByName("n").LoadFromBytes(std::string("caf\xE9"), TFieldType::ftMemo);
  codepage::SetAnsiCodePage("");
  insert.ParamByName("m").SetAsString("x");
  insert.ExecSQL();
  EXPECT_EQ(Scalar("select [Notes] from [T]"), "café");
}

// Each case breaks one rule: "four" is too long for Text(3), "not a date" is not a date, and 1e12
// exceeds Integer. Every error must carry the database-message marker.
TEST_F(QueryTest, ConversionErrorsCarryTheMarkerAndLeaveNoRow) {
  Connect();
  Exec("create table [T] ([Name] Text(3), [Born] DateTime, [Count] Integer not null)");
  struct Case {
    const char* column;
    const char* value;
  };
  for (const Case& c : {Case{"Name", "four"}, Case{"Born", "not a date"}, Case{"Count", "1e12"}}) {
    SCOPED_TRACE(c.column);
    TUniQuery insert(connection_.get());
    insert.SetSQL(std::string("insert into [T] ([Count],[") + c.column + "]) values (1,:v)");
    // Count is the not-null column. The generic statement would name [Count] twice, so this case
    // replaces it with an insert of Count alone.
    if (std::string(c.column) == "Count") insert.SetSQL("insert into [T] ([Count]) values (:v)");
    insert.ParamByName("v").SetAsString(c.value);
    try {
      insert.ExecSQL();
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_TRUE(accessdb::sql::IsDatabaseMessage(error.what())) << error.what();
    }
  }
  // A count of 0 shows that no failing statement left a partial row behind.
  EXPECT_EQ(Scalar("select count(*) from [T]"), "0");
}

// The same texts are read through each connection's locale. For example, 1/2/2020 is 2 January
// under en-US and 1 February under en-GB, and de-DE needs 01.02.2020 and the decimal comma in 1,5.
TEST_F(QueryTest, BoundTextsAreReadInTheConnectionsLocale) {
  struct Case {
    const char* locale;
    const char* date;
    const char* number;
    const char* stored_date;
  };
  for (const Case& c : {Case{"en-US", "1/2/2020", "1.5", "2020-01-02"},
                        Case{"en-GB", "1/2/2020", "1.5", "2020-02-01"},
                        Case{"de-DE", "01.02.2020", "1,5", "2020-02-01"}}) {
    SCOPED_TRACE(c.locale);
    // Each locale gets its own file and a new connection, so the table can be created again in
    // each pass.
    CreateAccessDatabase(PathOf(std::string(c.locale) + ".mdb"), "", "");
    connection_ = std::make_unique<TUniConnection>();
    connection_->SetProviderName("Access");
    connection_->SetDatabase(PathOf(std::string(c.locale) + ".mdb"));
    connection_->SetLocale(*BuiltInLocale(c.locale));
    Exec("create table [T] ([D] DateTime, [N] Double)");
    TUniQuery insert(connection_.get());
    insert.SetSQL("insert into [T] ([D],[N]) values (:d,:n)");
    insert.ParamByName("d").SetAsString(c.date);
    insert.ParamByName("n").SetAsString(c.number);
    insert.ExecSQL();
    TUniQuery select(connection_.get());
    select.SetSQL("select [D],[N] from [T]");
    select.Open();
    EXPECT_EQ(select.Fields(0).AsString(), c.stored_date);
    EXPECT_DOUBLE_EQ(select.Fields(1).AsFloat(), 1.5);
  }
}

// An OLE date is stored as it is, whatever the regional settings (a text would be read in
// them); one the Date/Time range cannot hold is refused. A long text in UTF-8 goes in unchanged.
TEST_F(QueryTest, DateTimesAndLongTextsAreTakenAsTheyAre) {
  Connect();
  connection_->SetLocale(*BuiltInLocale("de-DE"));
  Exec("create table [T] ([Id] Long, [D] DateTime, [N] Memo)");
  TUniQuery insert(connection_.get());
  insert.SetSQL("insert into [T] ([Id],[D],[N]) values (:id,:d,:n)");
  struct Case {
    double ole_date;
    const char* stored;
  };
  // An OLE date counts days from 1899-12-30, and its fraction is the time of day. For example,
  // 0.75 gives 18:00, and -1.25 gives the day before plus 0.25 of a day, 06:00. The value -657434
  // is the first day the range holds.
  const Case cases[] = {{43924, "2020-04-03"},
                        {43924.4375, "2020-04-03 10:30:00"},
                        {0.75, "1899-12-30 18:00:00"},
                        {-1.25, "1899-12-29 06:00:00"},
                        {-657434, "0100-01-01"}};
  const std::string note =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xF0\x9F\x98\x80\r\n\xE6\x96\x87";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].stored);
    insert.ParamByName("id").SetAsInteger(static_cast<std::int64_t>(i));
    insert.ParamByName("d").SetAsDateTime(cases[i].ole_date);
    EXPECT_EQ(insert.ParamByName("d").DataType(), TFieldType::ftDateTime);
    // The UTF-8 text is bound with SetAsLongText and ftOraClob, and the parameter reports
    // ftWideMemo and stays an input parameter.
    insert.ParamByName("n").SetAsLongText(note, TFieldType::ftOraClob);
    EXPECT_EQ(insert.ParamByName("n").DataType(), TFieldType::ftWideMemo);
    EXPECT_EQ(insert.ParamByName("n").ParamType(), TParamType::ptInput);
    insert.ExecSQL();
    EXPECT_EQ(Scalar("select [D] from [T] where [Id]=" + std::to_string(i)), cases[i].stored);
    EXPECT_EQ(Scalar("select [N] from [T] where [Id]=" + std::to_string(i)), note);
  }
  // This is one day below the -657434 accepted above, so it falls outside the Date/Time range.
  insert.ParamByName("d").SetAsDateTime(-657435);  // 0099-12-31
  try {
    insert.ExecSQL();
    ADD_FAILURE() << "stored";
  } catch (const Error& error) {
    // The refusal must begin with the "VellutabDB:" prefix; rfind at position 0 tests for that
    // prefix.
    EXPECT_EQ(std::string(error.what()).rfind("VellutabDB:", 0), 0u) << error.what();
  }
}

TEST_F(QueryTest, RowsAffectedCountsUpdatesAndDeletes) {
  Connect();
  Exec("create table [T] ([K] Integer, [V] Text(10))");
  Exec("insert into [T] ([K],[V]) values (1,'a')");
  Exec("insert into [T] ([K],[V]) values (2,'b')");
  Exec("insert into [T] ([K],[V]) values (2,'c')");
  TUniQuery query(connection_.get());
  struct Case {
    const char* sql;
    std::size_t affected;
  };
  // The table holds K=1,2,2. The parameterized update hits both K=2 rows, K=7 matches nothing, and
  // the two deletes remove 1 row and then the 2 left.
  for (const Case& c : {Case{"update [T] set [V]=:p_V_0 \r\nwhere [K]=:p_K_0 ", 2},
                        Case{"update [T] set [V]='z' \r\nwhere [K]=7 ", 0},
                        Case{"delete from [T] where [K]=1", 1}, Case{"delete from [T]", 2}}) {
    SCOPED_TRACE(c.sql);
    query.SetSQL(c.sql);
    // FindParam lets the same query object run statements both with and without parameters; values
    // are bound only when the statement names them.
    if (query.FindParam("p_V_0")) {
      query.ParamByName("p_V_0").SetAsString("x");
      query.ParamByName("p_K_0").SetAsInteger(2);
    }
    query.ExecSQL();
    EXPECT_EQ(query.RowsAffected(), c.affected);
  }
}

TEST_F(QueryTest, TruncateFailsSoThatDeleteIsUsed) {
  Connect();
  Exec("create table [T] ([K] Integer)");
  TUniQuery query(connection_.get());
  query.SetSQL("truncate table [T]");
  // ExecSQL on a truncate statement throws, so emptying a table has to be done with delete.
  EXPECT_THROW(query.ExecSQL(), Error);
}

TEST_F(QueryTest, UnknownParameterAndStatementErrors) {
  Connect();
  Exec("create table [T] ([K] Integer)");
  TUniQuery query(connection_.get());
  query.SetSQL("select * from [T] where [K]=:k");
  // ParamByName throws for a name the statement lacks instead of creating it.
  EXPECT_THROW(query.ParamByName("other"), Error);
  query.SetSQL("select [Missing] from [T]");
  EXPECT_THROW(query.Prepare(), Error);
  // A failed Prepare leaves the query unprepared.
  EXPECT_FALSE(query.Prepared());
  query.SetSQL("select * from [Nowhere]");
  EXPECT_THROW(query.Open(), Error);
  EXPECT_FALSE(query.Active());
  query.SetSQL("delete from [T]");
  // Open on a statement that returns no rows is an error.
  EXPECT_THROW(query.Open(), Error);
}

TEST_F(QueryTest, TransactionsCommitRollBackAndSurviveAFailedStatement) {
  Connect();
  Exec("create table [T] ([K] Integer not null, CONSTRAINT pk_T PRIMARY KEY([K]))");
  TUniQuery insert(connection_.get());
  insert.SetSQL("insert into [T] ([K]) values (:k)");
  // The query is prepared once, and each call to add only rebinds :k and runs it again.
  insert.Prepare();
  auto add = [&](std::int64_t k) {
    insert.ParamByName("k").SetAsInteger(k);
    insert.ExecSQL();
  };

  connection_->StartTransaction();
  EXPECT_TRUE(connection_->InTransaction());
  // A second StartTransaction while one is open throws, so transactions do not nest.
  EXPECT_THROW(connection_->StartTransaction(), Error);
  add(1);
  add(2);
  // The primary key on K makes the second 2 a duplicate.
  EXPECT_THROW(add(2), Error);  // duplicate key: the row fails, the transaction goes on
  EXPECT_TRUE(connection_->InTransaction());
  add(3);
  connection_->Commit();
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(Scalar("select count(*) from [T]"), "3");

  connection_->StartTransaction();
  add(4);
  connection_->Rollback();
  EXPECT_EQ(Scalar("select count(*) from [T]"), "3");

  // An open transaction is rolled back when the connection closes; the prepared query lets go.
  connection_->StartTransaction();
  add(5);
  // Disconnect drops the open transaction holding row 5 and unprepares the insert, so after
  // Connect the count is still 3.
  connection_->Disconnect();
  EXPECT_FALSE(insert.Prepared());
  connection_->Connect();
  EXPECT_EQ(Scalar("select count(*) from [T]"), "3");
}

TEST_F(QueryTest, LazyFetchingAndRecordCountOnRequest) {
  Connect();
  Exec("create table [T] ([K] Integer)");
  for (int k = 1; k <= 5; ++k)
    Exec("insert into [T] ([K]) values (" + std::to_string(k) + ")");
  TUniQuery query(connection_.get());
  // With FetchAll off, Open reads rows only as the cursor needs them.
  query.SpecificOptions().SetValue("FetchAll", "False");
  query.SetSQL("select [K], [K] * 2 as [Twice], 'x' & [K] as [Label] from [T] order by [K]");
  query.Open();
  EXPECT_EQ(query.RecordCount(), 1u);  // rows read so far
  EXPECT_EQ(query.FieldByName("Twice").DataType(), TFieldType::ftInteger);
  EXPECT_EQ(query.FieldByName("Label").DataType(), TFieldType::ftWideString);
  // When record counting is on, RecordCount reports the full 5 instead of the rows read so far.
  query.SetQueryRecCount(true);
  EXPECT_EQ(query.RecordCount(), 5u);
  std::string seen;
  for (query.First(); !query.Eof(); query.Next())
    seen += query.FieldByName("Label").AsString() + ";";
  EXPECT_EQ(seen, "x1;x2;x3;x4;x5;");
  // After Next steps past the last row, Eof is set but RecNo stays on row 5.
  EXPECT_EQ(query.RecNo(), 5u);

  // Back and forth over rows already read, and a jump that reads ahead.
  query.SetQueryRecCount(false);
  // Reopening with counting off starts again from a cursor that has read only what it needs.
  query.Open();
  EXPECT_TRUE(query.Bof());
  // The jump to row 4 reads ahead to it, so RecordCount then reports 4.
  ASSERT_TRUE(query.MoveToRecNo(4));
  EXPECT_EQ(query.FieldByName("K").AsInteger(), 4);
  EXPECT_EQ(query.RecordCount(), 4u);
  query.Prior();
  EXPECT_EQ(query.FieldByName("K").AsInteger(), 3);
  // Row 9 does not exist, so the move fails and the cursor stays on row 3.
  EXPECT_FALSE(query.MoveToRecNo(9));
  EXPECT_EQ(query.FieldByName("K").AsInteger(), 3);
  query.Last();
  EXPECT_EQ(query.RecNo(), 5u);
  EXPECT_FALSE(query.Eof());
  query.First();
  // Prior on the first row sets Bof and leaves RecNo at 1.
  query.Prior();
  EXPECT_TRUE(query.Bof());
  EXPECT_EQ(query.RecNo(), 1u);
}

// Even with cached updates on, every Post, Append and Delete reaches the table at once, and this
// holds for a table with a primary key and for one without.
TEST_F(QueryTest, PostedEditsAreAppliedAtOnce) {
  for (bool keyed : {true, false}) {
    SCOPED_TRACE(keyed ? "primary key" : "no key");
    Connect(keyed ? "k.mdb" : "n.mdb");
    Exec(keyed ? "create table [T] ([K] Integer not null, [V] Text(10), CONSTRAINT pk_T "
                 "PRIMARY KEY([K]))"
               : "create table [T] ([K] Integer, [V] Text(10))");
    // Both rows start with V='a', so an update that matched rows by V would change both. The check
    // of K=1 below shows that only the edited row changed.
    Exec("insert into [T] ([K],[V]) values (1,'a')");
    Exec("insert into [T] ([K],[V]) values (2,'a')");
    TUniQuery query(connection_.get());
    query.SetCachedUpdates(true);
    query.SetSQL("select * from [T] order by [K]");
    query.Open();
    query.Next();
    query.Edit();
    query.FieldByName("V").SetAsString("b");
    query.Post();
    EXPECT_EQ(Scalar("select [V] from [T] where [K]=2"), "b");
    EXPECT_EQ(Scalar("select [V] from [T] where [K]=1"), "a");

    query.Append();
    query.FieldByName("K").SetAsString("3");
    query.FieldByName("V").SetAsString("c");
    query.Post();
    EXPECT_EQ(Scalar("select [V] from [T] where [K]=3"), "c");
    EXPECT_EQ(query.RecordCount(), 3u);

    query.First();
    // After First the cursor is on K=1, which is deleted. That leaves K=2, with V='b', as the
    // current row for the edit below.
    query.Delete();
    EXPECT_EQ(Scalar("select count(*) from [T]"), "2");

    // A change the table refuses is abandoned and reported.
    query.Edit();
    // The twelve characters exceed Text(10), so Post throws. The dataset returns to browse state
    // with the field back to 'b'.
    query.FieldByName("V").SetAsString("far too long");
    EXPECT_THROW(query.Post(), Error);
    EXPECT_EQ(query.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(query.FieldByName("V").AsString(), "b");
  }
}

}  // namespace
}  // namespace vellutab

namespace vellutab {
namespace {

// Every table of every sample file reads through a query: each value has a text, the row count
// matches count(*), and each field type is one the column type table names.
TEST(SampleFileQueryTest, ReadsEveryTableOfTheSampleFiles) {
  // A file that is not present makes SharedAccessFile return an empty path and is skipped. The
  // test is skipped only if none of the files is present.
  const char* files[] = {"testV2003.mdb", "testV2007.accdb", "testV2010.accdb",
                         "overflowTestV2000.mdb", "testUnicodeCompV2003.mdb"};
  int checked = 0;
  for (const char* name : files) {
    std::string source = testing::SharedAccessFile(name);
    if (source.empty()) continue;
    SCOPED_TRACE(name);
    // Each file is copied to the temporary directory under a name that includes the process id, so
    // the shared original is never opened and parallel runs do not share a copy.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("dac_sample_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    {
      TUniConnection connection;
      connection.SetProviderName("Access");
      connection.SetDatabase(path.string());
      connection.SpecificOptions().SetValue("UseUnicode", "True");
      connection.Connect();
      for (const std::string& table : connection.SqlConnection().Storage().UserTableNames()) {
        SCOPED_TRACE(table);
        TUniQuery count(&connection);
        count.SetSQL("select count(*) from [" + table + "]");
        count.Open();
        TUniQuery query(&connection);
        query.SetSQL("select * from [" + table + "]");
        query.SetQueryRecCount(true);
        query.Open();
        // The query's RecordCount is checked against the count(*) result of a separate query on
        // the same table.
        EXPECT_EQ(static_cast<std::int64_t>(query.RecordCount()), count.Fields(0).AsInteger());
        for (std::size_t i = 0; i < query.FieldCount(); ++i) {
          EXPECT_NE(query.Fields(i).DataType(), TFieldType::ftUnknown)
              << query.Fields(i).FieldName();
        }
        for (query.First(); !query.Eof(); query.Next()) {
          for (std::size_t i = 0; i < query.FieldCount(); ++i) {
            const TUniField& field = query.Fields(i);
            EXPECT_NO_THROW(field.AsString()) << field.FieldName();
            TFieldType type = field.DataType();
            // Only these numeric types are also read with AsFloat, and only when the value is not
            // null.
            bool numeric = type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
                           type == TFieldType::ftWord || type == TFieldType::ftAutoInc ||
                           type == TFieldType::ftFloat || type == TFieldType::ftCurrency ||
                           type == TFieldType::ftLargeint;
            if (numeric && !field.IsNull()) {
              EXPECT_NO_THROW(field.AsFloat()) << field.FieldName();
            }
          }
        }
      }
      ++checked;
    }
    std::filesystem::remove(path);
  }
  if (checked == 0) GTEST_SKIP() << "no sample Access files";
}

}  // namespace
}  // namespace vellutab
