// The create-table dialog's rules without a window: the checks of the input in their order with
// their messages, the table description handed to the creator and the statements it gives, and
// the rows proposed from a field list or an existing table.

#include "ui/logic/create_table_input.h"

#include <memory>

#include <gtest/gtest.h>

#include "database/tables/table_creator.h"

namespace vellutab {
namespace {

// Each test builds its own creator and calls AfterConstruction on it before any use, so no creator
// state is shared between tests.
std::unique_ptr<TAccessTableCreator> NewCreator() {
  auto creator = std::make_unique<TAccessTableCreator>();
  creator->AfterConstruction();
  return creator;
}

// A key column is also marked not null, because the one flag sets both PrimaryKey and NotNull; a
// column made without the flag gets neither.
TColumnRow Column(std::string name, std::string type, bool key = false) {
  TColumnRow row;
  row.Name = std::move(name);
  row.Type = std::move(type);
  row.PrimaryKey = key;
  row.NotNull = key;
  return row;
}

// The good input passes; each case then breaks one rule on a copy of it. The expected message, the
// place to focus and the row must all match.
TEST(CreateTableInput, ChecksInOrderWithTheirMessagesAndPlaces) {
  auto creator = NewCreator();
  // The table name keeps its blanks here and still passes, so blanks around it are not an error.
  const TCreateTableInput good{"",
                               " Sales ",
                               {Column("Id", "Integer", true), Column("Name", "Text(255)")},
                               {{"ix_name", "Name", 0}}};
  EXPECT_EQ(CheckCreateTableInput(*creator, good), std::nullopt);

  // Row is zero-based and is -1 when the problem is not tied to a row. The messages count rows
  // from one, so "Row: 2" goes with row 1.
  struct Case {
    const char* what;
    std::function<void(TCreateTableInput&)> change;
    std::string message;
    TInputPlace place;
    int row;
  };
  // The duplicate-column case shows that names are compared after trimming. " Name " added as a
  // third row matches "Name" in row 2, so the row reported is index 2. 255 characters is the
  // longest table name accepted, since 256 fails.
  const std::vector<Case> cases = {
      {"blank table name", [](auto& in) { in.TableName = "   "; }, "Please input Table Name",
       TInputPlace::TableName, -1},
      {"table name too long", [](auto& in) { in.TableName = std::string(256, 'x'); },
       "Table Name length can not > 255.", TInputPlace::TableName, -1},
      {"no columns", [](auto& in) { in.Columns.clear(); }, "No Field, Please add",
       TInputPlace::ColumnGrid, -1},
      {"blank field name", [](auto& in) { in.Columns[1].Name = " "; },
       "Please input Field Name, Row: 2", TInputPlace::ColumnName, 1},
      {"bad field name", [](auto& in) { in.Columns[1].Name = "a$b#"; },
       "Field Name can not contain char \" # $  \". Row: 2", TInputPlace::ColumnName, 1},
      {"no type", [](auto& in) { in.Columns[0].Type = ""; }, "Please select Data Type, Row: 1",
       TInputPlace::ColumnType, 0},
      {"memo key", [](auto& in) { in.Columns[1] = Column("Notes", "Memo", true); },
       "can not set primary key to data type Memo", TInputPlace::PrimaryKey, 1},
      {"duplicate column", [](auto& in) { in.Columns.push_back(Column(" Name ", "Memo")); },
       "Duplicate column name \"Name\" at row 2 and row 3", TInputPlace::ColumnName, 2},
      {"blank index name", [](auto& in) { in.Indexes[0].Name = ""; },
       "Please input Index Name, Row: 1", TInputPlace::IndexGrid, 0},
      {"bad index name", [](auto& in) { in.Indexes[0].Name = "ix.name"; },
       "Index Name can not contain char \" .  \". Row: 1", TInputPlace::IndexGrid, 0},
      {"index without columns", [](auto& in) { in.Indexes[0].Columns = " "; },
       "Please input Columns, Row: 1", TInputPlace::IndexGrid, 0},
      {"duplicate index",
       [](auto& in) {
         // The second index reuses the first one's name, so the problem is reported on zero-based
         // row 1.
         in.Indexes.push_back({"ix_name", "Id", 1});
       },
       "Duplicate index name \"ix_name\" at row 1 and row 2", TInputPlace::IndexGrid, 1},
  };
  // Each case works on a fresh copy of the good input, so only one rule is broken at a time.
  // ASSERT_TRUE ends the test before an empty result is dereferenced.
  for (const Case& c : cases) {
    TCreateTableInput input = good;
    c.change(input);
    const auto problem = CheckCreateTableInput(*creator, input);
    ASSERT_TRUE(problem.has_value()) << c.what;
    EXPECT_EQ(problem->Message, c.message) << c.what;
    EXPECT_EQ(problem->Place, c.place) << c.what;
    EXPECT_EQ(problem->Row, c.row) << c.what;
  }
  // The comparison of column names is exact: the database decides about "ID" and "id".
  TCreateTableInput cases_differ = good;
  // Two names that differ only in letter case produce no problem.
  cases_differ.Columns = {Column("ID", "Integer"), Column("id", "Integer")};
  EXPECT_EQ(CheckCreateTableInput(*creator, cases_differ), std::nullopt);
}

// The creator only builds statements once it has been given the table description that
// CollectTableInfo made from the dialog's rows.
TEST(CreateTableInput, CollectedTableBuildsTheStatements) {
  auto creator = NewCreator();
  // The table name is passed with blanks around it, and CollectTableInfo trims them, giving "My
  // Table".
  TCreateTableInput input{"", " My Table ", {}, {}};
  input.Columns = {Column(" Order Date ", "DateTime"), Column("Amount", "Number"),
                   Column("Name", "Text(255)", true),  Column("Flag", "YesNo"),
                   Column("Picture", "OLE Object"),    Column("Code", "Text(255)")};
  input.Columns[3].NotNull = true;  // not kept: only keys and unique columns are not null
  input.Indexes = {{"ux code", " Code ", 0}, {"ix_key", "Name", 1}, {"ix_two", "Amount,Flag", 5}};
  // The result is used through a pointer, and the creator is given only info.get(), so info must
  // live until BuildStatements has run.
  const auto info = CollectTableInfo(input);
  EXPECT_EQ(info->TableName, "My Table");
  EXPECT_EQ(info->FieldNames.front(), "Order Date");
  EXPECT_EQ(info->IndexKinds.Value("ix_two"), "NON_UNIQUE");
  creator->SetTableInfo(info.get());
  creator->BuildStatements();
  // Each line ends in CR LF. "OLE Object" is written as LONGBINARY, and the key constraint is
  // named pk_ followed by the table name without its blank.
  EXPECT_EQ(creator->GetSqlText(),
            "create table [My Table] (\r\n"
            "[Order Date] DateTime,\r\n"
            "[Amount] Number,\r\n"
            "[Name] Text(255) not null ,\r\n"
            "[Flag] YesNo,\r\n"
            "[Picture] LONGBINARY,\r\n"
            "[Code] Text(255) not null ,\r\n"
            "CONSTRAINT pk_MyTable PRIMARY KEY([Name])\r\n"
            ")\r\n"
            "create unique index uxcode on [My Table] ([Code])\r\n"
            "create index ix_two on [My Table] ([Amount],[Flag])\r\n");
}

// The proposed names are trimmed, each run of characters that are not letters or digits becomes
// one "_", and a taken name gets _1, _2 and so on. "order_date_usd" clashes with "Order_Date_USD"
// even though the letter case differs. "Order.Date.USD" then clashes twice and ends as
// Order_Date_USD_1_1. A 70-character name is cut to 64 characters, and its duplicates are cut to
// 60 to make room for the suffix.
TEST(CreateTableInput, ProposedRowsHaveUniqueCleanNames) {
  auto creator = NewCreator();
  const std::string long_name(70, 'n');
  const auto rows = ColumnRowsFromFieldList(*creator, {{" Order Date (USD) ", "datetime"},
                                                       {"order_date_usd", ""},
                                                       {"Order.Date.USD", "number"},
                                                       {long_name, "memo"},
                                                       {long_name, "memo"},
                                                       {long_name, "memo"}});
  ASSERT_EQ(rows.size(), 6U);
  EXPECT_EQ(rows[0].Name, "Order_Date_USD");
  EXPECT_EQ(rows[1].Name, "order_date_usd_1");
  // A field listed with an empty type is proposed as Text(255).
  EXPECT_EQ(rows[1].Type, "Text(255)");
  EXPECT_EQ(rows[2].Name, "Order_Date_USD_1_1");
  EXPECT_EQ(rows[3].Name, std::string(64, 'n'));
  EXPECT_EQ(rows[4].Name, std::string(60, 'n') + "_1");
  EXPECT_EQ(rows[5].Name, std::string(60, 'n') + "_2");
  // Proposed rows are never key, not null or auto-increment.
  EXPECT_FALSE(rows[0].PrimaryKey || rows[0].NotNull || rows[0].AutoIncrement);
}

// The blank in the table name becomes "_". Only "True" marks a column not null, so Item's "yes"
// does not. A column with no type gets Text(255). Index kinds map UNIQUE to 0, NON_UNIQUE to 1 and
// anything else to -1.
TEST(CreateTableInput, RowsOfAnExistingTable) {
  auto creator = NewCreator();
  TTableInfo info("", "Order Details");
  info.FieldNames = {"Id", "Item", "Note"};
  info.FieldTypes.SetValue("Id", "integer");
  info.FieldTypes.SetValue("Item", "varchar(20)");
  info.SetPrimaryKey("Id", true);
  info.NotNulls.SetValue("Id", "True");
  info.NotNulls.SetValue("Item", "yes");
  info.IndexColumns.SetValue("PrimaryKey", "Id");
  info.IndexKinds.SetValue("PrimaryKey", "UNIQUE");
  info.IndexColumns.SetValue("ix", "Item,Note");
  info.IndexKinds.SetValue("ix", "NON_UNIQUE");
  info.IndexColumns.SetValue("odd", "Note");
  info.IndexKinds.SetValue("odd", "other");
  const TCreateTableInput input = InputFromStructure(*creator, info);
  EXPECT_EQ(input.TableName, "Order_Details");
  ASSERT_EQ(input.Columns.size(), 3U);
  EXPECT_TRUE(input.Columns[0].PrimaryKey && input.Columns[0].NotNull);
  EXPECT_FALSE(input.Columns[1].NotNull);
  EXPECT_EQ(input.Columns[1].Type, "varchar(20)");
  EXPECT_EQ(input.Columns[2].Type, "Text(255)");
  ASSERT_EQ(input.Indexes.size(), 3U);
  EXPECT_EQ(input.Indexes[1].Columns, "Item,Note");
  EXPECT_EQ(input.Indexes[0].Kind, 0);
  EXPECT_EQ(input.Indexes[1].Kind, 1);
  EXPECT_EQ(input.Indexes[2].Kind, -1);
}

}  // namespace
}  // namespace vellutab
