// The table destination over an engine-made database: columns read from the table, the mapping
// from the session, and names that could change a statement refused.

#include "database/destination/table_dest_options.h"

#include <gtest/gtest.h>

#include "accessdb/connection.h"
#include "dac/access_file_creator.h"
#include "database/factory/db_factories.h"
#include "platform/error.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

class TableDestOptionsTest : public ::testing::Test {
 protected:
  // Each test gets a new empty Access file. The factories are created for Access and logged on
  // with a database= parameter before the Sales table is made. TearDown frees the factories so the
  // next test starts fresh.
  void SetUp() override {
    RegisterAccessDatabaseClasses();
    CreateTargetFactories("Access");
    CreateAccessDatabase(dir_.File("d.mdb"), "", "");
    EXPECT_TRUE(TargetDBFactory().LogonFromParams({"database=" + dir_.File("d.mdb")}));
    TargetDBFactory().GetConnection().SqlConnection().Execute(
        "create table [Sales] ([Id] Long, [Name] Text(20), [Sold] DateTime)");
  }
  void TearDown() override { FreeTargetFactories(); }

  testing::TempDir dir_;
};

TEST_F(TableDestOptionsTest, ColumnsComeFromTheTableAndTheMappingFromTheSession) {
  TTableDestOptions options;
  options.CreateWriters();
  options.TableOptions.DestTable = "Sales";
  // With no fields added, Loaded reads every column and its type from the table.
  options.Loaded();
  EXPECT_EQ(options.Structure.FieldNames(), (std::vector<std::string>{"Id", "Name", "Sold"}));
  EXPECT_EQ(options.Structure.FieldType("Sold"), TFieldType::ftDateTime);
  EXPECT_EQ(options.DestDescription(), "DB: " + dir_.File("d.mdb") + ", Table: Sales");
  options.AddField("Name", "", "", false, true);
  options.AddField("Sold", "dd/mm/yyyy", "", false, true);
  options.Loaded();
  // After AddField only the mapped fields remain, in the order they were added, with the date
  // format from the session.
  EXPECT_EQ(options.Structure.FieldNames(), (std::vector<std::string>{"Name", "Sold"}));
  EXPECT_EQ(options.Structure.DateFormat("Sold"), "dd/mm/yyyy");
  options.PrepareWriter();
  // After PrepareWriter the writer's target text shows the bracketed table name.
  EXPECT_EQ(options.DataWriter->TargetText(), "To Table: [Sales]");
}

TEST_F(TableDestOptionsTest, NamesThatCouldChangeAStatementAreRefused) {
  // A closing bracket with a second statement, a line break and an opening bracket each make
  // Loaded throw.
  const char* names[] = {"Sales] ; drop table [Other", "Sa\nles", "[Sales"};
  for (const char* name : names) {
    TTableDestOptions options;
    options.TableOptions.DestTable = name;
    EXPECT_THROW(options.Loaded(), Error) << name;
  }
  TTableDestOptions options;
  options.TableOptions.DestTable = "Sales";
  // A bracket inside a mapped field name is refused in the same way.
  options.AddField("Na]me", "", "", false, true);
  EXPECT_THROW(options.Loaded(), Error);
}

}  // namespace
}  // namespace vellutab
