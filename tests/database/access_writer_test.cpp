// The Access writer over an engine-made database: every load type, the binding rules of each
// column type and the rows that must be refused.

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "accessdb/connection.h"
#include "accessdb/schema.h"
#include "accessdb/tools/read_check.h"
#include "dac/access_file_creator.h"
#include "dac/uni_connection.h"
#include "database/db_helper.h"
#include "database/writer/db_writer.h"
#include "platform/error.h"
#include "support/temp_dir.h"
#include "valueparse/table_struct.h"

namespace vellutab {
namespace {

using Row = std::vector<std::string>;

class AccessWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAccessHelperClasses();
    path_ = dir_.File("load.mdb");
    CreateAccessDatabase(path_, "", "");
    connection_.SetProviderName("Access");
    connection_.SetDatabase(path_);
    connection_.SpecificOptions().SetValue("UseUnicode", "True");
    connection_.Connect();
    connection_.SqlConnection().Execute(
        "create table [Sales] ([Id] Long, [Name] Text(10), [Amount] Double, [Sold] DateTime, "
        "[Paid] YesNo, [Note] Memo)");
    structure_.SetDatabaseType("Access");
    structure_.TableName = "Sales";
    structure_.SetFieldNames({"Id", "Name", "Amount", "Sold", "Paid", "Note"});
    const std::pair<const char*, TFieldType> types[] = {
        {"Id", TFieldType::ftInteger},   {"Name", TFieldType::ftWideString},
        {"Amount", TFieldType::ftFloat}, {"Sold", TFieldType::ftDateTime},
        {"Paid", TFieldType::ftBoolean}, {"Note", TFieldType::ftWideMemo}};
    for (const auto& [name, type] : types)
      structure_.SetFieldType(name, type);
    structure_.SetDateFormat("Sold", "dd/mm/yyyy");
  }

  // Loads `rows` with a fresh writer; returns the error text of each refused row ("" when
  // stored).
  std::vector<std::string> Load(const std::string& load_type, const std::vector<Row>& rows,
                                const std::string& key = "") {
    structure_.LoadType = load_type;
    structure_.UpdateKey = key;
    TAccessWriter writer;
    writer.SetConnection(&connection_);
    writer.SetTableStruct(&structure_);
    writer.BeforeWork();
    std::vector<std::string> errors;
    for (const Row& row : rows) {
      try {
        writer.NewRecord();
        for (std::size_t i = 0; i < row.size(); ++i)
          writer.SetValue(static_cast<int>(i), row[i]);
        writer.Write();
        errors.emplace_back();
      } catch (const Error& error) {
        errors.emplace_back(error.what());
      }
    }
    writer.AfterWork();
    return errors;
  }

  // Every row as text, ordered by Id.
  std::vector<std::string> Rows() {
    auto result = connection_.SqlConnection().Query(
        "select Id, Name, Amount, Sold, Paid, Note from [Sales] order by Id");
    std::vector<std::string> lines;
    for (const auto& row : result.rows) {
      std::string line;
      for (const auto& value : row) {
        if (!line.empty()) line += "|";
        if (value.IsNull()) {
          line += "null";
        } else if (value.kind == accessdb::ValueKind::kText) {
          line += "'" + value.bytes + "'";
        } else if (value.kind == accessdb::ValueKind::kDateTime) {
          accessdb::CalendarTime time;
          accessdb::OleDateToCalendar(value.real, time);
          char text[16];
          std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
          line += text;
        } else if (value.kind == accessdb::ValueKind::kDouble) {
          char text[32];
          std::snprintf(text, sizeof text, "%g", value.real);
          line += text;
        } else {
          line += std::to_string(value.integer);
        }
      }
      lines.push_back(line);
    }
    return lines;
  }

  testing::TempDir dir_;
  std::string path_;
  TUniConnection connection_;
  TTableStruct structure_;
};

TEST_F(AccessWriterTest, AppendBindsEveryTypeByItsRules) {
  std::vector<std::string> errors =
      Load("Append", {{"1", "Anna", "250", "03/04/2020", "True", ""},
                      {"2", "Bob", "--", "31/12/1999", "-1", "null"},
                      {"3", "Cy", "(12.5)", "", "0", "line"},
                      {"4", "Dee", "1", "01/02/2003", "N/A", "x"},
                      {"5", "Eve", "1", "01/02/2003", "maybe", "x"},
                      {"12345678901", "Fay", "1", "01/02/2003", "1", "x"},
                      {"7", "Longer than ten", "1", "01/02/2003", "1", "x"}});
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "1|'Anna'|250|2020-04-03|1|''", "2|'Bob'|null|1999-12-31|1|null",
                        "3|'Cy'|12.5|null|0|'line'", "4|'Dee'|1|2003-02-01|0|'x'"}));
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(errors[i], "") << i;
  EXPECT_EQ(errors[4].rfind("TOneByOneExecutor.SetValue Paid\r\n", 0), 0u) << errors[4];
  EXPECT_EQ(errors[5].rfind("insert into [Sales]", 0), 0u) << errors[5];
  EXPECT_NE(errors[6].find("Name"), std::string::npos) << errors[6];
}

TEST_F(AccessWriterTest, ReplaceClearsInsideTheLoadAndKeepsRowsWhenNothingArrives) {
  Load("Append", {{"1", "Old", "1", "01/01/2001", "1", "x"}});
  EXPECT_EQ(Load("Replace", {{"2", "New", "2", "02/02/2002", "0", "y"}}),
            std::vector<std::string>{""});
  EXPECT_EQ(Rows(), std::vector<std::string>{"2|'New'|2|2002-02-02|0|'y'"});
  // Every row refused: the table keeps what it had.
  Load("Replace", {{"bad", "X", "1", "01/01/2001", "1", "x"}});
  EXPECT_EQ(Rows(), std::vector<std::string>{"2|'New'|2|2002-02-02|0|'y'"});
  // A load that cannot start (a field the table lacks) leaves the table as it was.
  structure_.SetFieldNames({"Id", "Missing"});
  EXPECT_THROW(Load("Replace", {{"3", "z"}}), Error);
  EXPECT_EQ(Rows(), std::vector<std::string>{"2|'New'|2|2002-02-02|0|'y'"});
}

TEST_F(AccessWriterTest, UpdateAndUpsertFindRowsByTheKey) {
  Load("Append",
       {{"1", "One", "1", "01/01/2001", "1", "a"}, {"2", "Two", "2", "02/02/2002", "0", "b"}});
  EXPECT_EQ(Load("Update",
                 {{"2", "Deux", "22", "02/02/2002", "1", "bb"},
                  {"9", "None", "9", "09/09/2009", "0", "z"}},
                 "Id"),
            (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|'One'|1|2001-01-01|1|'a'",
                                              "2|'Deux'|22|2002-02-02|1|'bb'"}));
  std::vector<std::string> errors = Load("Upsert",
                                         {{"1", "Uno", "11", "01/01/2001", "0", "aa"},
                                          {"3", "Trois-too-long", "3", "03/03/2003", "1", "c"},
                                          {"3", "Tres", "3", "03/03/2003", "1", "c"}},
                                         "Id");
  EXPECT_EQ(errors[0], "");
  EXPECT_NE(errors[1], "");
  EXPECT_EQ(errors[2], "");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|'Uno'|11|2001-01-01|0|'aa'",
                                              "2|'Deux'|22|2002-02-02|1|'bb'",
                                              "3|'Tres'|3|2003-03-03|1|'c'"}));
  EXPECT_THROW(Load("Update", {{"1", "x", "1", "01/01/2001", "1", "x"}}, ""), Error);
}

TEST_F(AccessWriterTest, NoFieldsIsRefusedBeforeAnythingIsWritten) {
  structure_.SetFieldNames({});
  try {
    Load("Append", {});
    ADD_FAILURE() << "not refused";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "FieldNames is not init.");
  }
}

TEST_F(AccessWriterTest, LoadStopsShortOfTheFileSizeLimitAndKeepsEveryRowBeforeIt) {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 20;
  connection_.Disconnect();
  connection_.SetMaxFileSize(kLimit);
  structure_.LoadType = "Append";
  TAccessWriter writer;
  writer.SetConnection(&connection_);
  writer.SetTableStruct(&structure_);
  writer.BeforeWork();
  int written = 0;
  std::string refusal;
  while (writer.AcceptsMoreRows() && written < 100000) {
    const Row row = {std::to_string(written),
                     "Name",
                     "1.5",
                     "01/02/2003",
                     "True",
                     std::string(1000, static_cast<char>('a' + written % 26))};
    writer.NewRecord();
    for (std::size_t i = 0; i < row.size(); ++i)
      writer.SetValue(static_cast<int>(i), row[i]);
    try {
      writer.Write();
      ++written;
    } catch (const Error& error) {
      refusal = error.what();
    }
  }
  writer.AfterWork();
  const std::size_t rows = Rows().size();
  connection_.Disconnect();

  const std::string expected =
      "The database file \"" + path_ + "\" would exceed the 1 MB size limit of Access files.";
  EXPECT_EQ(refusal.substr(refusal.size() - std::min(refusal.size(), expected.size())), expected);
  ASSERT_GT(written, 0);
  EXPECT_LE(std::filesystem::file_size(path_), kLimit);
  auto database = accessdb::Database::Open(path_);
  EXPECT_NO_THROW(accessdb::ReadEverything(*database));
  EXPECT_EQ(rows, static_cast<std::size_t>(written));
}

}  // namespace
}  // namespace vellutab
