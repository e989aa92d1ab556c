// New empty databases and tables made at storage level: what the header says, passwords, what
// is refused, and that tables come and go with their catalog rows.

#include "accessdb/storage/new_database.h"

#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
#include "accessdb/storage/table_builder.h"
#include "accessdb/tools/index_check.h"
#include "accessdb/tools/read_check.h"
#include "platform/error.h"
#include "sample_files.h"
#include "support/error_of.h"

namespace vellutab::accessdb {
namespace {

using vellutab::testing::ErrorOf;

TEST(NewDatabase, FormatFollowsTheExtension) {
  struct Case {
    const char* path;
    FileFormat format;
  } cases[] = {{"a.accdb", FileFormat::kAce12}, {"dir.x/A.ACCDB", FileFormat::kAce12},
               {"a.mdb", FileFormat::kJet4},    {"a.accdb.bak", FileFormat::kJet4},
               {"accdb", FileFormat::kJet4},    {"dir.accdb/file", FileFormat::kJet4}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatForPath(c.path), c.format) << c.path;
}

TEST(NewDatabase, EmptyFilesOfBothFormatsOpenWithTheirSystemTables) {
  testing::TempFolder folder;
  for (FileFormat format : {FileFormat::kJet4, FileFormat::kAce12}) {
    std::string path = folder.Path() + (format == FileFormat::kJet4 ? "/e.mdb" : "/e.accdb");
    CreateDatabaseFile(path, {format, ""});
    auto database = Database::Open(path);
    EXPECT_EQ(database->Header().format, format);
    EXPECT_EQ(database->Header().sort_order, 1033);
    EXPECT_EQ(database->Header().sort_version, 0);
    EXPECT_EQ(database->Header().code_page, 1252);
    EXPECT_TRUE(database->UserTableNames().empty());
    EXPECT_NO_THROW(ReadEverything(*database));
    for (const char* table : {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"})
      EXPECT_NO_THROW(database->OpenTable(table)) << table;
    if (format == FileFormat::kAce12) {
      EXPECT_NO_THROW(database->OpenTable("MSysComplexColumns"));
    }
  }
}

TEST(NewDatabase, Jet4PasswordIsStoredAndAskedFor) {
  testing::TempFolder folder;
  std::string path = folder.Path() + "/p.mdb";
  CreateDatabaseFile(path, {FileFormat::kJet4, "pässwörd"});
  EXPECT_EQ(ErrorOf([&] { Database::Open(path); }), "Not a valid password.");
  OpenOptions options;
  options.password = "pässwörd";
  EXPECT_EQ(Database::Open(path, options)->Header().password, "pässwörd");
}

TEST(NewDatabase, RefusesWhatItCannotMakeAndLeavesNothingBehind) {
  testing::TempFolder folder;
  EXPECT_NE(ErrorOf([&] {
              CreateDatabaseFile(folder.Path() + "/long.mdb",
                                 {FileFormat::kJet4, "123456789012345678901"});
            }).find("longer than 20"),
            std::string::npos);
  std::string mdb = folder.Path() + "/x.mdb";
  CreateDatabaseFile(mdb, {FileFormat::kJet4, ""});
  EXPECT_EQ(ErrorOf([&] {
              CreateDatabaseFile(mdb, {FileFormat::kJet4, ""});
            }),
            "The file \"" + mdb + "\" already exists.");
  EXPECT_EQ(testing::RunCommand("ls " + testing::ShellQuote(folder.Path())).value_or(""),
            "x.mdb\n");
}

TableSpec TwoColumns(const std::string& name) {
  TableSpec request;
  request.name = name;
  request.columns = {{"Id", ColumnType::kLong}, {"Name", ColumnType::kText, 30}};
  return request;
}

TEST(NewTable, BadDefinitionsAreRefusedWithTheirReason) {
  auto with = [](const std::function<void(TableSpec&)>& change) {
    TableSpec request = TwoColumns("T");
    change(request);
    return request;
  };
  struct Case {
    TableSpec request;
    const char* message;
  } cases[] = {
      {with([](TableSpec& s) { s.name = "  "; }), "Table \"  \": the table has no name."},
      {with([](TableSpec& s) { s.columns.clear(); }),
       "Table \"T\": a table needs at least one column."},
      {with([](TableSpec& s) { s.columns[1].name = "ID"; }),
       "Table \"T\": the column name \"ID\" appears twice."},
      {with([](TableSpec& s) { s.columns[1].length = 256; }),
       "Table \"T\": column \"Name\" is longer than 255 characters."},
      {with([](TableSpec& s) { s.columns[1].auto_number = true; }),
       "Table \"T\": column \"Name\" cannot be an AutoNumber."},
      {with([](TableSpec& s) {
         s.indexes = {{"ix", {"Missing"}, {}, false, false}};
       }),
       "Table \"T\": index \"ix\" names the unknown column \"Missing\"."},
      {with([](TableSpec& s) {
         s.indexes = {{"a", {"Id"}, {}, false, true}, {"b", {"Name"}, {}, false, true}};
       }),
       "Table \"T\": a table can have only one primary key."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { DefineUserTable(c.request, 1033, 0); }), c.message);
}

TEST(NewTable, CreateAndDropKeepTheCatalogAndTheFileSound) {
  testing::TempFolder folder;
  std::string path = folder.Path() + "/t.mdb";
  CreateDatabaseFile(path, {FileFormat::kJet4, ""});
  {
    auto database = Database::OpenForWriting(path);
    database->CreateTable(TwoColumns("First"));
    database->CreateTable(TwoColumns("Second"));
    EXPECT_EQ(ErrorOf([&] { database->CreateTable(TwoColumns("first")); }),
              "Table \"first\" already exists.");
    database->InsertRow("Second", std::vector<Value>{Value{}, Value{}});
    database->Commit();
    database->DropTable("First");
    EXPECT_EQ(ErrorOf([&] { database->DropTable("MSysACEs"); }),
              "Table \"MSysACEs\" is a system table and cannot be removed.");
    database->Commit();
    // A rolled-back creation leaves no trace.
    database->CreateTable(TwoColumns("Third"));
    database->Rollback();
  }
  auto database = Database::Open(path);
  EXPECT_EQ(database->UserTableNames(), std::vector<std::string>{"Second"});
  EXPECT_EQ(database->OpenTable("Second")->Definition().row_count, 1u);
  EXPECT_NO_THROW(ReadEverything(*database));
}

// Rows inserted in random order into a table whose indexes hold keys of every length, short
// ones many to a bitmap word and long ones spanning words, ascending and descending: pages fill,
// split and take entries anywhere, and every index still matches its rows, in order.
TEST(NewTable, IndexesTakeKeysOfEveryLengthInAnyOrder) {
  testing::TempFolder folder;
  std::string path = folder.Path() + "/k.mdb";
  CreateDatabaseFile(path, {FileFormat::kJet4, ""});
  auto database = Database::OpenForWriting(path);
  TableSpec keys;
  keys.name = "Keys";
  keys.columns = {{"Id", ColumnType::kLong}, {"Name", ColumnType::kText, 255}};
  keys.indexes = {{"ById", {"Id"}, {}, true, false},
                  {"ByName", {"Name"}, {}, false, false},
                  {"ByNameDown", {"Name", "Id"}, {true, false}, false, false}};
  database->CreateTable(keys);
  std::mt19937 random(12);
  const std::size_t lengths[] = {1, 2, 5, 9, 40, 64, 65, 120, 200, 255};
  for (int i = 0; i < 4000; ++i) {
    std::string name(lengths[random() % std::size(lengths)], ' ');
    for (char& c : name)
      c = static_cast<char>('a' + random() % 26);
    Value id{ValueKind::kInteger, static_cast<std::int64_t>(random() % 1000000000), 0, {}, {}};
    Value text{ValueKind::kText, 0, 0, name, {}};
    try {
      database->InsertRow("Keys", std::vector<Value>{id, text});
    } catch (const Error&) {
      // a repeated random id: the row is refused and nothing changes
    }
  }
  database->Commit();
  EXPECT_EQ(CheckIndexes(*database), std::vector<std::string>{});
  EXPECT_NO_THROW(ReadEverything(*database));
}

}  // namespace
}  // namespace vellutab::accessdb

namespace vellutab::accessdb {
namespace {

TEST(NewTable, IndexesAddedToFilledTablesAndDroppedAgainStaySound) {
  testing::TempFolder folder;
  std::string path = folder.Path() + "/i.mdb";
  CreateDatabaseFile(path, {FileFormat::kJet4, ""});
  auto database = Database::OpenForWriting(path);
  database->CreateTable(TwoColumns("People"));
  for (int i = 0; i < 3000; ++i) {
    Value id{ValueKind::kInteger, i, 0, {}, {}};
    Value name{ValueKind::kText, 0, 0, "name " + std::to_string(i % 1000), {}};
    database->InsertRow("People", std::vector<Value>{id, name});
  }
  database->Commit();
  EXPECT_EQ(ErrorOf([&] {
              database->CreateIndex("People", {"ByName", {"Name"}, {}, true, false});
            }),
            "Table \"People\": the value \"name 0\" is already in unique index \"ByName\".");
  EXPECT_FALSE(database->Pages().HasChanges());
  database->CreateIndex("People", {"ByName", {"Name"}, {true}, false, false});
  database->CreateIndex("People", {"PrimaryKey", {"Id"}, {}, true, true});
  EXPECT_EQ(ErrorOf([&] { database->DropIndex("People", "Nope"); }),
            "Index \"Nope\" not found in table \"People\".");
  database->Commit();
  EXPECT_EQ(CheckIndexes(*database), std::vector<std::string>{});
  database->DropIndex("People", "byname");
  Value nothing;
  database->CreateTable(
      {"Strict", {{"Id", ColumnType::kLong, 0, true}, {"Note", ColumnType::kMemo}}, {}});
  EXPECT_EQ(ErrorOf([&] {
              database->InsertRow("Strict", std::vector<Value>{nothing, nothing});
            }),
            "Table \"Strict\": column \"Id\" cannot be empty.");
  database->Commit();
  database.reset();

  auto reopened = Database::Open(path);
  auto strict = reopened->OpenTable("Strict")->Properties();
  ASSERT_EQ(strict.size(), 1u);
  EXPECT_EQ(strict[0].name, "Id");
  ASSERT_NE(strict[0].Find("Required"), nullptr);
  EXPECT_EQ(strict[0].Find("Required")->value.integer, 1);
  auto table = reopened->OpenTable("People");
  ASSERT_EQ(table->Definition().logical_indexes.size(), 1u);
  EXPECT_EQ(table->Definition().logical_indexes[0].name, "PrimaryKey");
  EXPECT_EQ(CheckIndexes(*reopened), std::vector<std::string>{});
  EXPECT_NO_THROW(ReadEverything(*reopened));
}

}  // namespace
}  // namespace vellutab::accessdb

namespace vellutab::accessdb {
namespace {

TEST(NewTable, AutoNumbersCountOnAndGivenValuesMoveTheCounter) {
  testing::TempFolder folder;
  std::string path = folder.Path() + "/a.mdb";
  CreateDatabaseFile(path, {FileFormat::kJet4, ""});
  auto database = Database::OpenForWriting(path);
  TableSpec request{"Counted", {{"Id", ColumnType::kLong}, {"Name", ColumnType::kText, 10}}, {}};
  request.columns[0].auto_number = true;
  database->CreateTable(request);
  Value none;
  Value ten{ValueKind::kInteger, 10, 0, {}, {}};
  for (const Value& id : {none, ten, none})
    database->InsertRow("Counted", std::vector<Value>{id, none});
  database->Commit();
  std::vector<std::int64_t> ids;
  auto table = database->OpenTable("Counted");
  for (auto cursor = table->Scan(); cursor.Next();)
    ids.push_back(cursor.Get(0).integer);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 10, 11}));
}

TEST(NewTable, ColumnsOfUnknownTypeReadAsRawBytesAndAreNamed) {
  // A table made here, then its second column's type code changed to one this engine does not
  // know (0x46): the other columns still read, the odd one as its stored bytes.
  testing::TempFolder folder;
  std::string path = folder.Path() + "/u.mdb";
  CreateDatabaseFile(path, {FileFormat::kJet4, ""});
  PageNumber definition_page = 0;
  {
    auto database = Database::OpenForWriting(path);
    database->CreateTable({"Odd",
                           {{"Id", ColumnType::kLong},
                            {"Strange", ColumnType::kBinary, 8},
                            {"Name", ColumnType::kText, 20}},
                           {}});
    Value id;
    id.kind = ValueKind::kInteger;
    id.integer = 7;
    Value raw;
    raw.kind = ValueKind::kBinary;
    raw.bytes = "\x01\x02\x03";
    Value name;
    name.kind = ValueKind::kText;
    name.bytes = "seven";
    database->InsertRow("Odd", std::vector<Value>{id, raw, name});
    database->Commit();
    for (const auto& entry : database->Catalog()) {
      if (entry.name == "Odd") definition_page = entry.DefinitionPage();
    }
  }
  ASSERT_NE(definition_page, 0u);
  {
    // No indexes: the descriptors follow the table header directly, in column-number order.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(definition_page) * 4096 + kTdefBodyOffset +
               kColumnDescriptorSize);
    file.put(static_cast<char>(0x46));
  }
  auto database = Database::Open(path);
  auto table = database->OpenTable("Odd");
  EXPECT_EQ(static_cast<unsigned>(table->Definition().columns[1].type), 0x46u);
  TableCursor cursor = table->Scan();
  ASSERT_TRUE(cursor.Next());
  EXPECT_EQ(cursor.Get(0).integer, 7);
  EXPECT_EQ(cursor.Get(1).kind, ValueKind::kBinary);
  EXPECT_EQ(cursor.Get(1).bytes, "\x01\x02\x03");
  EXPECT_EQ(cursor.Get(2).bytes, "seven");
  EXPECT_NO_THROW(ReadEverything(*database));
  EXPECT_EQ(UnknownColumns(*database),
            std::vector<std::string>{"Table \"Odd\": column \"Strange\" has the unknown type code "
                                     "0x46; its values read as raw bytes."});
}

}  // namespace
}  // namespace vellutab::accessdb
