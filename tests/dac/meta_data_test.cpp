/*
 * Checks the metadata kinds Tables, Columns, Indexes, IndexColumns and SpecialColumns on Access
 * connections. They are checked first against tables of known shape built by SQL, then for
 * agreement with one another and with query columns on shared sample files, skipping samples that
 * are absent. Rows flattens each metadata row into "COL=value" pairs joined by '|', so whole
 * result sets compare as string vectors in the order the metadata returns them.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dac/dac_fixture.h"
#include "dac/uni_meta_data.h"
#include "dac/uni_query.h"
#include "platform/error.h"

namespace vellutab {
namespace {

using testing::DacFixture;
using testing::SharedAccessFile;

// Every row of a metadata kind as "COL=value|COL=value" over the named columns.
std::vector<std::string> Rows(TUniConnection& connection, const std::string& kind,
                              const std::map<std::string, std::string>& restrictions,
                              const std::vector<std::string>& columns) {
  // Restrictions are applied in the map's key order, then the set is walked from First to Eof.
  TUniMetaData meta(&connection);
  meta.SetMetaDataKind(kind);
  for (const auto& [name, value] : restrictions)
    meta.Restrictions().SetValue(name, value);
  meta.Open();
  std::vector<std::string> rows;
  for (meta.First(); !meta.Eof(); meta.Next()) {
    std::string row;
    for (const std::string& column : columns)
      row += (row.empty() ? "" : "|") + column + "=" + meta.FieldByName(column).AsString();
    rows.push_back(row);
  }
  return rows;
}

class MetaDataTest : public DacFixture {};

TEST_F(MetaDataTest, DescribesAnEngineMadeDatabase) {
  Connect();
  // The DDL spans CRLF line breaks with stray spaces before commas, and the parser must accept it.
  Exec(
      "create table [Orders] (\r\n[Id] Counter not null ,\r\n [Customer] Text(40) not null ,\r\n"
      " [Amount] decimal(18,2),\r\n [Placed] DateTime,\r\n [Notes] Memo,\r\n [Raw] varbinary(8),"
      "\r\n CONSTRAINT pk_Orders PRIMARY KEY([Id])\r\n)");
  Exec(
      "create table [lines] ([Order] Integer not null, [Line] Integer not null, [Qty] Byte, "
      "CONSTRAINT pk_lines PRIMARY KEY([Order],[Line]))");
  // A user table with the MSys prefix is hidden from Tables like a system table.
  Exec("create table [MSysMine] ([K] Integer)");  // named like a system table: not listed

  // Tables come sorted regardless of case, "lines" before "Orders", although byte order would put
  // 'O' first. TABLE_SCHEMA is empty and the catalog is the database path.
  EXPECT_EQ(Rows(*connection_, "Tables",
                 {{"TABLE_CATALOG", connection_->Database()},
                  {"TABLE_SCHEMA", ""},
                  {"TABLE_TYPE", "TABLE"}},
                 {"TABLE_NAME", "TABLE_TYPE", "TABLE_SCHEMA"}),
            (std::vector<std::string>{"TABLE_NAME=lines|TABLE_TYPE=TABLE|TABLE_SCHEMA=",
                                      "TABLE_NAME=Orders|TABLE_TYPE=TABLE|TABLE_SCHEMA="}));
  // A new database has no views.
  EXPECT_TRUE(Rows(*connection_, "Tables", {{"TABLE_TYPE", "VIEW"}}, {"TABLE_NAME"}).empty());

  // The restriction "orders" matches Orders regardless of case, and columns come in definition
  // order. Counter reads as counter of length 4, Text(40) as varchar 40, decimal(18,2) as length
  // 17 with precision 18 and scale 2, and Memo as longchar of length 0. Only not null columns show
  // NULLABLE=0.
  EXPECT_EQ(
      Rows(*connection_, "Columns", {{"TABLE_SCHEMA", ""}, {"TABLE_NAME", "orders"}},
           {"COLUMN_NAME", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE", "NULLABLE"}),
      (std::vector<std::string>{
          "COLUMN_NAME=Id|DATA_TYPE=counter|DATA_LENGTH=4|DATA_PRECISION=|DATA_SCALE=|NULLABLE=0",
          "COLUMN_NAME=Customer|DATA_TYPE=varchar|DATA_LENGTH=40|DATA_PRECISION=|DATA_SCALE=|"
          "NULLABLE=0",
          "COLUMN_NAME=Amount|DATA_TYPE=decimal|DATA_LENGTH=17|DATA_PRECISION=18|DATA_SCALE=2|"
          "NULLABLE=1",
          "COLUMN_NAME=Placed|DATA_TYPE=datetime|DATA_LENGTH=8|DATA_PRECISION=|DATA_SCALE=|"
          "NULLABLE=1",
          "COLUMN_NAME=Notes|DATA_TYPE=longchar|DATA_LENGTH=0|DATA_PRECISION=|DATA_SCALE=|"
          "NULLABLE=1",
          "COLUMN_NAME=Raw|DATA_TYPE=varbinary|DATA_LENGTH=8|DATA_PRECISION=|DATA_SCALE=|"
          "NULLABLE=1"}));

  // A primary key shows up as a unique index, and IndexColumns numbers its columns from 1 in key
  // order.
  EXPECT_EQ(Rows(*connection_, "Indexes", {{"TABLE_NAME", "lines"}}, {"INDEX_NAME", "UNIQUE"}),
            (std::vector<std::string>{"INDEX_NAME=pk_lines|UNIQUE=True"}));
  EXPECT_EQ(Rows(*connection_, "IndexColumns", {{"TABLE_NAME", "lines"}},
                 {"INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION"}),
            (std::vector<std::string>{"INDEX_NAME=pk_lines|COLUMN_NAME=Order|COLUMN_POSITION=1",
                                      "INDEX_NAME=pk_lines|COLUMN_NAME=Line|COLUMN_POSITION=2"}));
  // With a primary key, SpecialColumns lists its columns, each with its position in the table.
  EXPECT_EQ(Rows(*connection_, "SpecialColumns", {{"TABLE_NAME", "lines"}},
                 {"COLUMN_NAME", "COLUMN_POSITION"}),
            (std::vector<std::string>{"COLUMN_NAME=Order|COLUMN_POSITION=1",
                                      "COLUMN_NAME=Line|COLUMN_POSITION=2"}));

  TUniMetaData meta(connection_.get());
  meta.SetMetaDataKind("Columns");
  meta.Restrictions().SetValue("TABLE_NAME", "Nowhere");
  // A missing table and an unsupported kind both make Open throw.
  EXPECT_THROW(meta.Open(), Error);
  meta.SetMetaDataKind("Procedures");
  EXPECT_THROW(meta.Open(), Error);
}

TEST_F(MetaDataTest, RowKeyFallsBackToTheFirstUniqueIndex) {
  Connect();
  Exec("create table [U] ([A] Text(5), [Code] Integer, CONSTRAINT uq_Code UNIQUE ([Code]))");
  Exec("create table [Heap] ([A] Text(5))");
  EXPECT_EQ(Rows(*connection_, "Indexes", {{"TABLE_NAME", "U"}}, {"INDEX_NAME", "UNIQUE"}),
            (std::vector<std::string>{"INDEX_NAME=uq_Code|UNIQUE=True"}));
  // With no primary key, the first unique index supplies the row key; Code is U's second column,
  // hence position 2.
  EXPECT_EQ(Rows(*connection_, "SpecialColumns", {{"TABLE_NAME", "U"}},
                 {"COLUMN_NAME", "COLUMN_POSITION"}),
            (std::vector<std::string>{"COLUMN_NAME=Code|COLUMN_POSITION=2"}));
  EXPECT_TRUE(
      Rows(*connection_, "SpecialColumns", {{"TABLE_NAME", "Heap"}}, {"COLUMN_NAME"}).empty());
  EXPECT_TRUE(Rows(*connection_, "Indexes", {{"TABLE_NAME", "Heap"}}, {"INDEX_NAME"}).empty());
}

// The kinds agree with each other and with the columns a query reports, on every sample file.
TEST_F(MetaDataTest, KindsAgreeOnRealFiles) {
  const char* files[] = {"testV2003.mdb",      "testV2007.accdb",    "testV2010.accdb",
                         "indexTestV2003.mdb", "queryTestV2003.mdb", "compIndexTestV2010.accdb",
                         "adox_jet4.mdb"};
  int checked = 0;
  for (const char* name : files) {
    std::string source = SharedAccessFile(name);
    // Absent samples are skipped; checked counts the ones actually opened.
    if (source.empty()) continue;
    SCOPED_TRACE(name);
    // A copy, since connecting locks and may roll back a journal.
    std::string path = PathOf(name);
    // copy_file fails if the target exists, which the fixture's fresh folder rules out.
    std::filesystem::copy_file(source, path);
    TUniConnection connection;
    connection.SetProviderName("Access");
    connection.SetDatabase(path);
    connection.Connect();
    ++checked;
    std::vector<std::string> tables =
        Rows(connection, "Tables", {{"TABLE_TYPE", "TABLE"}}, {"TABLE_NAME"});
    for (const std::string& row : tables) {
      std::string table = row.substr(std::string("TABLE_NAME=").size());
      SCOPED_TRACE(table);
      TUniQuery query(&connection);
      // "where 1=0" returns no rows but still reports the field list.
      query.SetSQL("select * from [" + table + "] where 1=0");
      query.Open();
      std::vector<std::string> from_query;
      for (const std::string& field : query.FieldNames())
        from_query.push_back("COLUMN_NAME=" + field);
      // Columns must name exactly the query's fields, in the same order.
      EXPECT_EQ(Rows(connection, "Columns", {{"TABLE_NAME", table}}, {"COLUMN_NAME"}), from_query);

      std::vector<std::string> indexes =
          Rows(connection, "Indexes", {{"TABLE_NAME", table}}, {"INDEX_NAME"});
      for (const std::string& index_column :
           Rows(connection, "IndexColumns", {{"TABLE_NAME", table}}, {"INDEX_NAME"})) {
        // Both lists hold "INDEX_NAME=..." strings, so each index named by IndexColumns can be
        // looked up directly among the Indexes rows.
        EXPECT_NE(std::find(indexes.begin(), indexes.end(), index_column), indexes.end());
      }
      std::vector<std::string> positions =
          Rows(connection, "Columns", {{"TABLE_NAME", table}}, {"COLUMN_NAME", "POSITION"});
      for (const std::string& special : Rows(connection, "SpecialColumns", {{"TABLE_NAME", table}},
                                             {"COLUMN_NAME", "COLUMN_POSITION"})) {
        std::string as_column = special;
        // 15 is the length of "COLUMN_POSITION". Renaming the key lets a special column be looked
        // up among the Columns rows by name and position.
        as_column.replace(as_column.find("COLUMN_POSITION"), 15, "POSITION");
        EXPECT_NE(std::find(positions.begin(), positions.end(), as_column), positions.end())
            << special;
      }
    }
  }
  // The test counts as skipped only when no sample file could be found at all.
  if (checked == 0) GTEST_SKIP() << "no sample Access files";
}

TEST_F(MetaDataTest, SavedSelectQueriesAreViews) {
  std::string source = SharedAccessFile("queryTestV2003.mdb");
  if (source.empty()) GTEST_SKIP() << "queryTestV2003.mdb absent";
  std::string path = PathOf("queries.mdb");
  std::filesystem::copy_file(source, path);
  TUniConnection connection;
  connection.SetProviderName("Access");
  connection.SetDatabase(path);
  // The connection is never connected explicitly, so opening the metadata has to connect it.
  std::vector<std::string> views =
      Rows(connection, "Tables", {{"TABLE_TYPE", "VIEW"}}, {"TABLE_NAME", "TABLE_TYPE"});
  // A saved select query is listed as a view, but an update query is not.
  EXPECT_NE(std::find(views.begin(), views.end(), "TABLE_NAME=SelectQuery|TABLE_TYPE=VIEW"),
            views.end());
  EXPECT_EQ(std::find(views.begin(), views.end(), "TABLE_NAME=UpdateQuery|TABLE_TYPE=VIEW"),
            views.end());
  // With no TABLE_TYPE restriction, tables and views both come back, so there are more rows than
  // views alone.
  std::vector<std::string> both = Rows(connection, "Tables", {}, {"TABLE_TYPE"});
  EXPECT_GT(both.size(), views.size());
}

}  // namespace
}  // namespace vellutab
