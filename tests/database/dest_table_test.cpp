/*
 * Checks how TDestTableOptions maps the numeric LoadType key to names and accepts the older Table
 * key. It also checks that saving over an existing section keeps an UpdateKey that is later
 * cleared, and that TSqlWriter writes a delete-then-insert script for Replace but refuses Update
 * or Upsert without exactly one matching key field. Loaded builds a one-section session file in a
 * temporary directory. SqlFileFixture connects a two-field Access table struct to a writer aimed
 * at out.sql; tests call BeforeWork before writing rows and AfterWork before reading the file.
 */
#include <gtest/gtest.h>

#include "database/db_helper.h"
#include "database/writer/dest_table_options.h"
#include "database/writer/sql_writer.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "support/temp_dir.h"
#include "valueparse/table_struct.h"

namespace vellutab {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Each text is placed under a [Load] header with CRLF line ends. The file only has to exist during
// the LoadFromFile call, because the loaded values stay in the returned options after the
// directory is removed.
std::unique_ptr<TDestTableOptions> Loaded(const std::string& text) {
  TempDir dir;
  WriteFile(dir.File("s.xlf"), "[Load]\r\n" + text);
  auto options = std::make_unique<TDestTableOptions>();
  options->LoadType = "Update";  // what an unknown number leaves in place
  options->LoadFromFile(TMyIniFile(dir.File("s.xlf")), "Load");
  return options;
}

TEST(DestTableOptions, LoadTypeNumbersAndOlderKeys) {
  struct Case {
    const char* text;
    const char* load_type;
  };
  // An empty section and a non-numeric value both give "Append". Numbers 1 and 3 map to "Replace"
  // and "Upsert". The number 7 has no mapping, so the preset "Update" survives.
  const Case cases[] = {{"", "Append"},
                        {"LoadType=1", "Replace"},
                        {"LoadType=3", "Upsert"},
                        {"LoadType=7", "Update"},
                        {"LoadType=x", "Append"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Loaded(c.text)->LoadType, c.load_type);
  }
  // With only the older Table key, DestTable is read from it; when DestTable is also present,
  // DestTable wins.
  EXPECT_EQ(Loaded("Table=Old\r\n")->DestTable, "Old");
  EXPECT_EQ(Loaded("DestTable=New\r\nTable=Old\r\n")->DestTable, "New");
}

TEST(DestTableOptions, AnUpdateKeyOutlivesALaterAppendSave) {
  TempDir dir;
  const std::string path = dir.File("s.xlf");
  auto options = std::make_unique<TDestTableOptions>();
  options->DestTable = "Sales";
  options->LoadType = "Update";
  options->UpdateKey = "Id";
  {
    TMyIniFile ini(path);
    options->SaveToFile(ini, "Load");
    options->LoadType = "Append";
    options->UpdateKey.clear();
    options->SaveToFile(ini, "Load");
  }
  // The second save wrote LoadType=0 for Append but left the earlier UpdateKey=Id line in place,
  // because an empty key does not remove the old entry.
  EXPECT_EQ(ReadFile(path),
            "[Load]\r\nDestTable=Sales\r\nLoadType=0\r\nUpdateKey=Id\r\n"
            "SaveToSqlFile=\r\nSqlToSqlEncoding=\r\n");
  // Reloading therefore pairs "Append" with the leftover key "Id".
  TDestTableOptions loaded;
  loaded.LoadFromFile(TMyIniFile(path), "Load");
  EXPECT_EQ(loaded.LoadType, "Append");
  EXPECT_EQ(loaded.UpdateKey, "Id");
  // An empty LoadType is saved as 1, the same number that loads back as "Replace".
  TDestTableOptions empty_type;
  empty_type.LoadType = "";
  TMyIniFile ini(dir.File("t.xlf"));
  empty_type.SaveToFile(ini, "Load");
  EXPECT_EQ(ini.ReadString("Load", "LoadType", ""), "1");
}

// Members are destroyed in reverse order, so the writer goes before the table struct it points to
// and before the temporary directory holding out.sql.
struct SqlFileFixture {
  SqlFileFixture() {
    RegisterAccessHelperClasses();
    table.SetDatabaseType("Access");
    table.TableName = "Sales";
    table.SetFieldNames({"Id", "Name"});
    table.SetFieldType("Id", TFieldType::ftInteger);
    table.SetFieldType("Name", TFieldType::ftString);
    writer.SetTableStruct(&table);
    writer.SetEncoding("UTF-8");
    writer.SetFileName(dir.File("out.sql"));
  }
  // Values are set by position, and positions 0 and 1 follow the SetFieldNames order Id, Name.
  void WriteRow(const std::string& id, const std::string& name) {
    writer.NewRecord();
    writer.SetValue(0, id);
    writer.SetValue(1, name);
    writer.Write();
  }
  TempDir dir;
  TTableStruct table{*BuiltInLocale("en-US")};
  TSqlWriter writer;
};

TEST(SqlWriter, ReplaceWritesADeleteThenOneStatementPerRow) {
  SqlFileFixture f;
  f.table.LoadType = "Replace";
  f.writer.BeforeWork();
  f.WriteRow("1", "O'Neil");
  f.writer.AfterWork();
  // The table and column names are bracketed. The integer Id is written bare, while the string is
  // quoted with its apostrophe doubled: O'Neil becomes 'O''Neil'.
  EXPECT_EQ(ReadFile(f.dir.File("out.sql")),
            "delete from [Sales];\r\n"
            "insert into [Sales] ([Id],[Name]) \r\n  values (1,'O''Neil') ;\r\n");
}

TEST(SqlWriter, UpdateNeedsOneMappedKeyField) {
  struct Case {
    const char* load_type;
    const char* key;
    bool accepted;
  };
  // An empty key and a key naming no field are refused, and Upsert with two key fields is refused.
  // The key "id" matches the field "Id", so field matching ignores case. Append needs no key.
  const Case cases[] = {{"Update", "", false},
                        {"Update", "Nope", false},
                        {"Upsert", "Id,Name", false},
                        {"Update", "id", true},
                        {"Append", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.load_type) + "/" + c.key);
    // A fresh fixture per case keeps one case's BeforeWork from affecting the next.
    SqlFileFixture f;
    f.table.LoadType = c.load_type;
    f.table.UpdateKey = c.key;
    if (c.accepted) {
      EXPECT_NO_THROW(f.writer.BeforeWork());
    } else {
      EXPECT_THROW(f.writer.BeforeWork(), Error);
    }
  }
}

}  // namespace
}  // namespace vellutab
