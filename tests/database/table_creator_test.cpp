/*
 * Tests the Access table creator: the create statement with its primary key constraint, Access
 * type names, index statements, name cleaning and checks, and the map from inferred field types to
 * Access types. NewCreator calls AfterConstruction before returning. Each test hands the creator a
 * TTableInfo by pointer before BuildStatements or Execute, and RecordingExecutor takes the place
 * of a database so the scripts sent by Execute can be counted.
 */
#include "database/tables/table_creator.h"

#include <gtest/gtest.h>

#include "database/sql_executor.h"
#include "platform/error.h"

namespace vellutab {
namespace {

std::unique_ptr<TAccessTableCreator> NewCreator() {
  auto creator = std::make_unique<TAccessTableCreator>();
  // Each creator made here gets AfterConstruction before any other call.
  creator->AfterConstruction();
  return creator;
}

// Remembers the statements it is asked to run.
class RecordingExecutor : public TSqlExecutor {
 public:
  // Records the script and reports success, so Execute goes on to the next statement.
  bool ExecuteScript(const std::string& text) override {
    scripts.push_back(text);
    return true;
  }
  std::vector<std::string> scripts;
};

TTableInfo Sales() {
  TTableInfo info("", "Sales");
  info.FieldNames = {"Order Date", "Amount", "Name"};
  info.FieldTypes.SetValue("Order Date", "DateTime");
  info.FieldTypes.SetValue("Amount", "Number");
  info.FieldTypes.SetValue("Name", "Text(255)");
  info.SetPrimaryKey("Name", true);
  info.SetNotNull("Amount", true);  // the user's flag on a non-key column is not kept
  return info;
}

TEST(TableCreator, CreateTableWithItsKeyConstraint) {
  auto creator = NewCreator();
  TTableInfo info = Sales();
  creator->SetTableInfo(&info);
  creator->BuildStatements();
  // Key columns get "not null" and are gathered into a constraint named pk_ plus the table name. A
  // second key is listed in field order, so Order Date comes before Name although it was added
  // later.
  EXPECT_EQ(creator->Statement(),
            "create table [Sales] (\r\n[Order Date] DateTime,\r\n[Amount] Number,\r\n"
            "[Name] Text(255) not null ,\r\nCONSTRAINT pk_Sales PRIMARY KEY([Name])\r\n)");
  info.SetPrimaryKey("Order Date", true);
  creator->BuildStatements();
  EXPECT_NE(creator->Statement().find("PRIMARY KEY([Order Date],[Name])"), std::string::npos);
}

TEST(TableCreator, TableWithoutKeyAndTypesOfAccess) {
  auto creator = NewCreator();
  TTableInfo info("", "T");
  info.FieldNames = {"A", "B", "C"};
  info.FieldTypes.SetValue("A", "AutoNumber");
  info.FieldTypes.SetValue("B", "OLE Object");
  creator->SetTableInfo(&info);
  creator->BuildStatements();
  // AutoNumber is written as Counter and OLE Object as LONGBINARY; C has no type and gets the
  // default Text(255).
  EXPECT_EQ(creator->Statement(),
            "create table [T] (\r\n[A] Counter,\r\n[B] LONGBINARY,\r\n[C] Text(255)\r\n)");
}

TEST(TableCreator, IndexesSkipKeysAndMakeUniqueColumnsNotNull) {
  auto creator = NewCreator();
  TTableInfo info = Sales();
  info.IndexColumns.SetValue("ix name", "Name");
  info.IndexColumns.SetValue("ix.amount", "Amount");
  info.IndexKinds.SetValue("ix.amount", "UNIQUE");
  info.IndexColumns.SetValue("ix both", "Order Date,Amount");
  RecordingExecutor executor;
  creator->SetTableInfo(&info);
  creator->SetExecutor(&executor);
  EXPECT_TRUE(creator->Execute());
  // The index on Name alone is left out because Name is the key. The other names lose spaces and
  // have dots turned into underscores, in the order they were added. The unique index makes Amount
  // not null in the create statement.
  EXPECT_EQ(creator->IndexStatements(),
            (std::vector<std::string>{"create unique index ix_amount on [Sales] ([Amount])",
                                      "create index ixboth on [Sales] ([Order Date],[Amount])"}));
  EXPECT_NE(creator->Statement().find("[Amount] Number not null ,"), std::string::npos);
  // Three scripts in all: the create statement and the two indexes.
  EXPECT_EQ(executor.scripts.size(), 3U);
  // GetSqlText joins the create statement and each index statement, each followed by CRLF.
  EXPECT_EQ(creator->GetSqlText(), creator->Statement() + "\r\n" + creator->IndexStatements()[0] +
                                       "\r\n" + creator->IndexStatements()[1] + "\r\n");
}

TEST(TableCreator, NamesAreCleanedAndChecked) {
  auto creator = NewCreator();
  // Spaces and parentheses become single underscores with the ends trimmed, "<br>" and "<br/>"
  // become an underscore, and names are cut to 64 characters.
  EXPECT_EQ(creator->CleanFieldName(" Order Date (USD) "), "Order_Date_USD");
  EXPECT_EQ(creator->CleanFieldName("Total<br>Amount"), "Total_Amount");
  EXPECT_EQ(creator->CleanFieldName("Total<br/>Amount"), "Total_Amount");
  EXPECT_EQ(creator->CleanFieldName(std::string(70, 'x')), std::string(64, 'x'));
  // Table names may have up to 255 characters and field names up to 64; the check methods return
  // an error text, empty when the name passes.
  EXPECT_EQ(creator->CheckTableName(std::string(256, 't')), "Table Name length can not > 255.");
  EXPECT_EQ(creator->CheckFieldName(std::string(65, 'f')), "Field Name length can not > 64.");
  EXPECT_EQ(creator->CheckFieldName("a#b$"), "Field Name can not contain char \" # $  \".");
  EXPECT_EQ(creator->CheckIndexName("fine_name"), "");
  EXPECT_EQ(creator->DefaultFieldType(), "Text(255)");
}

TEST(SourceTypeMap, AccessTypesOfInferredFieldTypes) {
  TSourceTypeMap map;
  // Before SelectDBType no list is chosen, so MapType returns an empty text.
  EXPECT_EQ(map.MapType("ftString"), "");  // no list chosen
  map.SelectDBType("Access");
  struct Case {
    const char* source;
    const char* access;
  };
  const Case cases[] = {{"ftLargeint", "number"},      {"ftGuid", "text(255)"},
                        {"ftWideString", "text(255)"}, {"ftDateTime", "datetime"},
                        {"ftInteger", "integer"},      {"ftMemo", "memo"}};
  for (const Case& c : cases)
    EXPECT_EQ(map.MapType(c.source), c.access) << c.source;
  EXPECT_EQ(MapFields({{"Amount", "ftFloat"}}, "Access"),
            (std::vector<std::pair<std::string, std::string>>{{"Amount", "number"}}));
}

}  // namespace
}  // namespace vellutab
