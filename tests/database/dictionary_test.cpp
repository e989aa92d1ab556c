// The Access dictionary and the script executor over engine-made databases and the sample files.

#include "database/dictionary.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "accessdb/connection.h"
#include "dac/access_file_creator.h"
#include "dac/uni_connection.h"
#include "database/uni_sql_executor.h"
#include "log/log.h"
#include "platform/error.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Entries = std::vector<std::pair<std::string, std::string>>;

// A connection to `path` as the logon makes it.
void Open(TUniConnection& connection, const std::string& path) {
  // The provider and its options are set before Connect.
  connection.SetProviderName("Access");
  connection.SetDatabase(path);
  connection.SpecificOptions().SetValue("UseUnicode", "True");
  connection.Connect();
}

// Both registrations must happen before CreateByRole looks up the Access DBDictionary role. The
// dictionary is given the connection's address, so the caller keeps the connection alive while the
// dictionary is used.
std::unique_ptr<TDBDictionary> MakeDictionary(TUniConnection& connection) {
  RegisterAccessHelperClasses();
  RegisterAccessDictionaryClasses();
  auto dictionary = CreateByRole<TDBDictionary>("Access", "DBDictionary", "TDBDictionary");
  dictionary->SetConnection(&connection);
  return dictionary;
}

// Orders: a text key, a unique index on one column, a unique and a plain index on two columns.
// Items: an "ID" column that is not the table's key, to show the guess winning over the indexes.
class DictionaryTest : public ::testing::Test {
 protected:
  // Each test gets a new database file, created with an empty user and password.
  void SetUp() override {
    path_ = dir_.File("dictionary.mdb");
    CreateAccessDatabase(path_, "", "");
    Open(connection_, path_);
    auto& sql = connection_.SqlConnection();
    sql.Execute(
        "create table [Orders] ([Code] Text(20) not null, [Customer] Text(40), "
        "[Amount] decimal(18,2), [Qty] Short, [Serial] Long, [Placed] DateTime, [Notes] Memo, "
        "[Price] Double, CONSTRAINT pk_Orders PRIMARY KEY([Code]))");
    sql.Execute("create unique index [ux_Serial] on [Orders] ([Serial])");
    sql.Execute("create unique index [ux_Pair] on [Orders] ([Customer], [Qty])");
    sql.Execute("create index [ix_Placed] on [Orders] ([Placed])");
    // Items is keyed on Name, yet it also has a Counter column called ID.
    sql.Execute(
        "create table [Items] ([ID] Counter, [Name] Text(10) not null, "
        "CONSTRAINT pk_Items PRIMARY KEY([Name]))");
    dictionary_ = MakeDictionary(connection_);
  }

  testing::TempDir dir_;
  std::string path_;
  TUniConnection connection_;
  // Declared after connection_, the dictionary is destroyed before the connection it reads
  // through.
  std::unique_ptr<TDBDictionary> dictionary_;
};

TEST_F(DictionaryTest, ListsTablesAndNoSchemas) {
  EXPECT_EQ(dictionary_->ClassName(), "TAccessDBDictionary");
  // Orders was created first but is listed second, so the list does not follow creation order.
  EXPECT_THAT(dictionary_->GetTables(""), ElementsAre("Items", "Orders"));
  EXPECT_TRUE(dictionary_->GetViews("").empty());
  EXPECT_TRUE(dictionary_->GetSchemas().empty());
  EXPECT_EQ(dictionary_->GetDefaultSchema(), "");
  EXPECT_FALSE(dictionary_->SupportsSchemas());
  EXPECT_EQ(dictionary_->DatabaseName(), path_);
}

TEST_F(DictionaryTest, TitleIsThePathWithTheUserInFront) {
  // The title is rebuilt from the connection on each call, so a username set later shows up at
  // once.
  EXPECT_EQ(dictionary_->GetDatabaseTitle(), path_);
  connection_.SetUsername("admin");
  EXPECT_EQ(dictionary_->GetDatabaseTitle(), "admin@" + path_);
}

TEST_F(DictionaryTest, StatementTextsQuoteTrimmedNames) {
  struct Case {
    const char* schema;
    const char* table;
    const char* qualified;
  };
  // Names are trimmed and bracketed, and a non-empty schema gets its own brackets. A blank schema
  // counts as none. A name already in brackets is kept as it is, and "A[1]" with inner brackets is
  // left unquoted.
  const Case cases[] = {{"", " Sales ", "[Sales]"},
                        {"x", "Sales", "[x].[Sales]"},
                        {" ", "Order Date", "[Order Date]"},
                        {"", "[Order Date]", "[Order Date]"},
                        {"", "A[1]", "A[1]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(dictionary_->QualifiedName(c.schema, c.table), c.qualified);
  }
  // Each statement text embeds the qualified name from the cases above.
  EXPECT_EQ(dictionary_->SelectAllSql("", "Sales"), "select * from [Sales]");
  EXPECT_EQ(dictionary_->SelectCountSql("", "Sales"), "select count(1) from [Sales]");
  EXPECT_EQ(dictionary_->GetDropTableSql("", "Sales"), "drop table [Sales]");
}

TEST_F(DictionaryTest, FieldTypesCarryLengthsAndPrecision) {
  // Asking for "orders" finds Orders, so the table lookup ignores case. Entries follow column
  // order: Text(20) becomes varchar(20), Short becomes smallint, Long becomes integer and Memo
  // becomes longchar.
  EXPECT_EQ(dictionary_->GetDBFieldTypes("", "orders").Entries(),
            (Entries{{"Code", "varchar(20)"},
                     {"Customer", "varchar(40)"},
                     {"Amount", "decimal(18,2)"},
                     {"Qty", "smallint"},
                     {"Serial", "integer"},
                     {"Placed", "datetime"},
                     {"Notes", "longchar"},
                     {"Price", "double"}}));
  // A missing table raises here, whereas GetFieldNames below returns an empty list.
  EXPECT_THROW(dictionary_->GetDBFieldTypes("", "Nowhere"), Error);
}

TEST_F(DictionaryTest, FieldNamesInTableOrderAndEmptyForAMissingTable) {
  EXPECT_THAT(dictionary_->GetFieldNames("", "Items"), ElementsAre("ID", "Name"));
  EXPECT_TRUE(dictionary_->GetFieldNames("", "Nowhere").empty());
}

TEST_F(DictionaryTest, TableInfoOfAKeyedTable) {
  const std::unique_ptr<TTableInfo> info = dictionary_->GetTableInfo("", "Orders");
  EXPECT_EQ(info->TableName, "Orders");
  EXPECT_THAT(info->FieldNames, ElementsAre("Code", "Customer", "Amount", "Qty", "Serial", "Placed",
                                            "Notes", "Price"));
  EXPECT_EQ(info->FieldTypes.Value("Amount"), "decimal(18,2)");
  EXPECT_EQ(info->FieldTypes.Value("Code"), "varchar(20)");
  // Not-null flags use "-1" for true and "0" for false, and primary-key entries use the same "-1".
  EXPECT_EQ(info->NotNulls.Value("Code"), "-1");
  EXPECT_EQ(info->NotNulls.Value("Customer"), "0");
  EXPECT_TRUE(info->IsPrimaryKey("Code"));
  EXPECT_EQ(info->PrimaryKeys.Entries(), (Entries{{"Code", "-1"}}));
  // Access hides the auto-increment column of the create-table dialog; nothing fills it.
  EXPECT_TRUE(info->AutoIncrements.Entries().empty());
  // The primary-key constraint is listed among the indexes under its own name, as UNIQUE.
  EXPECT_EQ(info->IndexKinds.Value("pk_Orders"), "UNIQUE");
  EXPECT_EQ(info->IndexKinds.Value("ux_Serial"), "UNIQUE");
  EXPECT_EQ(info->IndexKinds.Value("ix_Placed"), "NON_UNIQUE");
  // The columns of a multi-column index are joined with commas and no spaces, in index order.
  EXPECT_EQ(info->IndexColumns.Value("ux_Pair"), "Customer,Qty");
  EXPECT_EQ(info->IndexColumns.Value("ix_Placed"), "Placed");

  EXPECT_THROW(dictionary_->GetTableInfo("", "Nowhere"), Error);
}

TEST_F(DictionaryTest, AnIdColumnIsTakenAsTheKeyWithoutAskingTheIndexes) {
  TMemoryLogAppender log;
  // The appender is attached only around the call, so the log holds just this lookup's messages.
  GetLogger().AddAppender(log);
  const std::unique_ptr<TTableInfo> info = dictionary_->GetTableInfo("", "Items");
  GetLogger().RemoveAppender(log);

  EXPECT_EQ(info->FieldTypes.Value("ID"), "counter");
  // ID is reported as the key even though the table's primary key is Name.
  EXPECT_EQ(info->PrimaryKeys.Entries(), (Entries{{"ID", "-1"}}));
  EXPECT_FALSE(info->IsPrimaryKey("Name"));
  // The empty schema leaves nothing before the dot in the logged name.
  EXPECT_THAT(log.GetText(), HasSubstr("TDBDictionary.GetTableInfo: .Items"));
  EXPECT_THAT(log.GetText(),
              HasSubstr("TAccessDBDictionary.GetConstraints: guess pk is id column."));
}

TEST_F(DictionaryTest, UniqueKeyColumnsAreTheSingleColumnUniqueIndexes) {
  // Only single-column unique indexes count: Code from the key and Serial. The two-column ux_Pair
  // and the plain ix_Placed are left out.
  EXPECT_THAT(dictionary_->GetUniqueKeyColumns("", "Orders"),
              ::testing::UnorderedElementsAre("Code", "Serial"));
}

// The first statements stay done, the failing one stops the run and its message reaches the
// caller, the rest never runs.
TEST_F(DictionaryTest, ScriptStopsAtTheFirstFailingStatement) {
  TUniSqlExecutor executor(&connection_);
  EXPECT_TRUE(
      executor.ExecuteScript("insert into [Items] ([Name]) values ('a');\n"
                             "insert into [Items] ([Name]) values ('b; c');\n"));
  EXPECT_TRUE(executor.Succeeded());

  try {
    executor.ExecuteScript(
        "insert into [Items] ([Name]) values ('d');\n"
        "insert into [Nowhere] ([Name]) values ('e');\n"
        "insert into [Items] ([Name]) values ('f');\n");
    // This line is reached only if ExecuteScript returned without raising.
    ADD_FAILURE() << "the failing statement did not raise";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("Nowhere"));
  }
  // Succeeded reflects the most recent script, so the earlier success no longer shows.
  EXPECT_FALSE(executor.Succeeded());

  // Sorting by Name gives a fixed order for comparison. 'e' failed and 'f' never ran, while 'd'
  // from the failing script was kept.
  auto rows = connection_.SqlConnection().Query("select [Name] from [Items] order by [Name]");
  std::vector<std::string> names;
  for (const auto& row : rows.rows)
    names.push_back(row.at(0).bytes);
  EXPECT_THAT(names, ElementsAre("a", "b; c", "d"));
}

// No connection is set, so even QualifiedName, which reads no table data, raises. The same holds
// for an executor built without a connection.
TEST(DictionaryWithoutConnection, RaisesInsteadOfReading) {
  RegisterAccessDictionaryClasses();
  auto dictionary = CreateByRole<TDBDictionary>("Access", "DBDictionary", "TDBDictionary");
  EXPECT_THROW(dictionary->GetTables(""), Error);
  EXPECT_THROW(dictionary->QualifiedName("", "T"), Error);
  TUniSqlExecutor executor;
  EXPECT_THROW(executor.ExecuteScript("select 1"), Error);
}

// Sample files made by Access itself; the expected keys are those the files' own index
// definitions give.
std::string SampleFile(const std::string& name) {
  const std::filesystem::path path =
      std::filesystem::path(VELLUTAB_SHARED_DIR) / "testdata" / "access" / name;
  // A missing sample gives an empty path, so the tests skip instead of failing.
  return std::filesystem::exists(path) ? path.string() : std::string();
}

TEST(DictionaryOnAccessFiles, ReadsTablesColumnsAndKeys) {
  const std::string source = SampleFile("testV2003.mdb");
  if (source.empty()) GTEST_SKIP() << "testV2003.mdb absent";
  testing::TempDir dir;
  const std::string path = dir.File("sample.mdb");
  std::filesystem::copy_file(source, path);  // connecting locks the file
  TUniConnection connection;
  Open(connection, path);
  auto dictionary = MakeDictionary(connection);

  // This file adds the byte, currency and bit types, which the engine-made database does not use.
  EXPECT_THAT(dictionary->GetTables(""), ElementsAre("Table1", "Table2", "Table3", "Table4"));
  EXPECT_EQ(dictionary->GetDBFieldTypes("", "Table1").Entries(), (Entries{{"A", "varchar(50)"},
                                                                          {"B", "varchar(100)"},
                                                                          {"C", "byte"},
                                                                          {"D", "smallint"},
                                                                          {"E", "integer"},
                                                                          {"F", "double"},
                                                                          {"G", "datetime"},
                                                                          {"H", "currency"},
                                                                          {"I", "bit"}}));

  struct Case {
    const char* table;
    const char* key;
  };
  // No "id" column in these, so the key comes from the row-identifying columns.
  for (const Case c : {Case{"Table1", "A"}, Case{"Table3", "a"}, Case{"Table4", "data"}}) {
    SCOPED_TRACE(c.table);
    const std::unique_ptr<TTableInfo> info = dictionary->GetTableInfo("", c.table);
    EXPECT_EQ(info->PrimaryKeys.Entries(), (Entries{{c.key, "-1"}}));
    EXPECT_EQ(dictionary->GetFieldNames("", c.table), info->FieldNames);
  }
  const std::unique_ptr<TTableInfo> info = dictionary->GetTableInfo("", "Table1");
  EXPECT_EQ(info->NotNulls.Value("B"), "0");
  EXPECT_EQ(info->FieldTypes.Value("B"), "varchar(100)");
  const std::vector<std::string> unique = dictionary->GetUniqueKeyColumns("", "Table1");
  // find only requires A to be present, so other unique columns may also appear.
  EXPECT_NE(std::find(unique.begin(), unique.end(), "A"), unique.end());
}

TEST(DictionaryOnAccessFiles, ListsSavedSelectQueriesAsViews) {
  const std::string source = SampleFile("queryTestV2003.mdb");
  if (source.empty()) GTEST_SKIP() << "queryTestV2003.mdb absent";
  testing::TempDir dir;
  const std::string path = dir.File("queries.mdb");
  std::filesystem::copy_file(source, path);
  TUniConnection connection;
  Open(connection, path);
  auto dictionary = MakeDictionary(connection);

  const std::vector<std::string> views = dictionary->GetViews("");
  // A saved select query is listed as a view, but the update query is not.
  EXPECT_NE(std::find(views.begin(), views.end(), "SelectQuery"), views.end());
  EXPECT_EQ(std::find(views.begin(), views.end(), "UpdateQuery"), views.end());
  // Saved queries do not appear among the tables.
  EXPECT_THAT(dictionary->GetTables(""), ElementsAre("Table1", "Table2", "Table3"));
}

}  // namespace
}  // namespace vellutab
