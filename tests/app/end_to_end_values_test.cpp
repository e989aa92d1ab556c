// Workbook cells of every kind loaded through the program into typed fields: the values arrive
// as values (a percentage as its number, a date as a date), whatever the cell shows.

#include <filesystem>
#include <fstream>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "end_to_end_fixture.h"
#include "xlsx_writer.h"

namespace vellutab::end_to_end {
namespace {

using workbook::DateCell;
using workbook::ExcelSerial;
using workbook::XmlCell;

// The table the cases load into, one field of each type the cells go to.
constexpr const char* kCreateValues =
    "create table [Vals] ([Id] Long not null, [D] Double, [C] Currency, [T] DateTime, "
    "[S] Text(60), [B] YesNo);\r\n";
// The DestFields order matches the header Id, D, C, T, S, B, so a field's position is also its
// sheet column.
constexpr const char* kValuesFields =
    "DestFields=Id*integer**|D*double**|C*currency**|T*datetime**|S*varchar(60)**|B*bit**\r\n";

// The values are indexes into both the sheet row and the read-back fields. kDouble starts at 1
// because index 0 is Id.
enum Field { kDouble = 1, kCurrency, kDateTime, kText, kYesNo };

// A case gives one cell, the field it lands in, and that field's expected read-back text.
struct Case {
  workbook::Cell cell;
  Field field;
  const char* stored;  // the field as read back from the table
};

// SetUp creates the Vals table once for each test. Write then builds the workbook and session for
// a set of cases, the program is run, and Stored parses what the table holds.
class ValuesEndToEnd : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    std::ofstream(dir_.File("vals.sql")) << kCreateValues;
    // The run with database= and dest_sql= only executes vals.sql, so the table exists before any
    // load.
    ASSERT_EQ(RunProgram(dir_.path(), {"database=db.mdb", "dest_sql=vals.sql", "logfile=v.log"}), 0)
        << Log("v.log");
  }

  // Writes one row per case (its id, then the cell in its field's column) and the session.
  void Write(const std::vector<Case>& cases) {
    workbook::SheetRows rows = {{std::string("Id"), std::string("D"), std::string("C"),
                                 std::string("T"), std::string("S"), std::string("B")}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // Each row has six cells. Only Id and the case's own column are set, and the other cells
      // stay default-constructed.
      std::vector<workbook::Cell> row(6);
      // The id is the case's position plus one, which is how Stored and the checks find each case
      // again.
      row[0] = static_cast<double>(i + 1);
      row[static_cast<std::size_t>(cases[i].field)] = cases[i].cell;
      rows.push_back(std::move(row));
    }
    workbook::WriteXlsx(dir_.File("vals.xlsx"), {{"Data", rows}});
    // LoadType=1 replaces the rows, so each run's table holds only the rows just written.
    std::ofstream(dir_.File("vals.xlf"))
        << "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\n"
        << "SourceFile=vals.xlsx\r\nSheet=Data\r\nHeader=1\r\nDestTable=Vals\r\nLoadType=1\r\n"
        << kValuesFields << "[TargetDB]\r\nDatabase=db.mdb\r\n";
  }

  // The stored field of each case by its id.
  std::map<int, std::vector<std::string>> Stored() {
    // Each read-back line is split at every comma into its fields. The list is keyed by the
    // integer in the first field, the Id.
    std::map<int, std::vector<std::string>> by_id;
    for (const std::string& line : Rows("Vals")) {
      std::vector<std::string> fields;
      std::size_t start = 0;
      for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
           start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
      // The text after the last comma is the final field, B.
      fields.push_back(line.substr(start));
      by_id[std::stoi(fields[0])] = fields;
    }
    return by_id;
  }
};

// std::to_string writes six fixed decimals, so a whole date serial becomes something like
// "43862.000000". The cell carries no type or third member, only the number and the given display
// format.
XmlCell Formatted(double value, std::string format) {
  return {"", std::to_string(value), "", std::move(format)};
}

// A cell's display format must not change what is stored. 0.7807 shown as "0.00%" still loads as
// the number, and a time-only 0.75 loads as 18:00 on day zero, which prints as 12/30/99. Cells
// with a third member (such as "1/0" or "B2") load their value as given. Into a text field, a
// boolean becomes "True", a date serial becomes "1/1/2020", and 43831.75 becomes 6:00 PM on that
// day. An empty cell leaves the field empty.
TEST_F(ValuesEndToEnd, EveryCellKindLoadsAsItsValue) {
  const std::vector<Case> cases = {
      // The read-back prints 16 significant digits: the double nearest to 0.7807 shows so.
      {XmlCell{"", "0.7807", "", "0.00%"}, kDouble, "0.7806999999999999"},
      {XmlCell{"", "1234.505", "", "#,##0.00"}, kDouble, "1234.505"},
      {XmlCell{"", "1234.5", "", "#,##0.00"}, kDouble, "1234.5"},
      {XmlCell{"", "1234.5", "", "\"$\"#,##0.00_);(\"$\"#,##0.00)"}, kCurrency, "1234.5000"},
      {XmlCell{"", "-0.125", "", "[$EUR-2] #,##0.00"}, kCurrency, "-0.1250"},
      {XmlCell{"", "12345678", "", "0.00E+00"}, kDouble, "12345678"},
      {XmlCell{"", "1.5E-7", "", "0.0E+0"}, kDouble, "1.5e-07"},
      {XmlCell{"", "0.75", "", "# ?/?"}, kDouble, "0.75"},
      {XmlCell{"", "42", "", "@"}, kDouble, "42"},
      {DateCell{ExcelSerial(2020, 2, 29)}, kDateTime, "\"02/29/20 00:00:00\""},
      {Formatted(ExcelSerial(2020, 2, 1), "mmm-yy"), kDateTime, "\"02/01/20 00:00:00\""},
      {Formatted(ExcelSerial(1999, 12, 31), "[$-409]d-mmm-yy;@"), kDateTime,
       "\"12/31/99 00:00:00\""},
      {Formatted(ExcelSerial(2021, 7, 4), "dddd, mmmm d, yyyy"), kDateTime,
       "\"07/04/21 00:00:00\""},
      {XmlCell{"", "0.75", "", "h:mm:ss"}, kDateTime, "\"12/30/99 18:00:00\""},
      {XmlCell{"", "43831.5", "", "m/d/yy h:mm"}, kDateTime, "\"01/01/20 12:00:00\""},
      {XmlCell{"d", "2020-03-15T10:30:00", "", "yyyy-mm-dd hh:mm"}, kDateTime,
       "\"03/15/20 10:30:00\""},
      {XmlCell{"b", "1", "", ""}, kYesNo, "1"},
      {XmlCell{"b", "0", "", ""}, kYesNo, "0"},
      {XmlCell{"b", "1", "2>1", ""}, kYesNo, "1"},
      {XmlCell{"", "0.25", "A2/4", "0%"}, kDouble, "0.25"},
      {XmlCell{"str", "a & b", "\"a & b\"", ""}, kText, "\"a & b\""},
      {XmlCell{"s", "cached text", "B2", ""}, kText, "\"cached text\""},
      {XmlCell{"inlineStr", "inline", "", ""}, kText, "\"inline\""},
      {XmlCell{"inlineStr", "inline result", "C2", ""}, kText, "\"inline result\""},
      {XmlCell{"e", "#N/A", "", ""}, kText, "\"#N/A\""},
      {XmlCell{"e", "#DIV/0!", "1/0", ""}, kText, "\"#DIV/0!\""},
      {XmlCell{"", "1234.505", "", "#,##0.00"}, kText, "\"1234.505\""},
      {XmlCell{"b", "1", "", ""}, kText, "\"True\""},
      {DateCell{ExcelSerial(2020, 1, 1)}, kText, "\"1/1/2020\""},
      {XmlCell{"", "43831.75", "", "yyyy-mm-dd hh:mm"}, kText, "\"1/1/2020 6:00:00 PM\""},
      {std::monostate{}, kDouble, ""},
  };
  // All the cases go into one workbook, so a single run loads every kind.
  Write(cases);
  ASSERT_EQ(RunProgram(dir_.path(), {"session=vals.xlf", "logfile=vals.log"}), 0)
      << Log("vals.log");
  const auto stored = Stored();
  // The count is checked first, so a rejected row fails here with the log attached rather than at
  // stored.at.
  ASSERT_EQ(stored.size(), cases.size()) << Log("vals.log");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i + 1));
    const auto& fields = stored.at(static_cast<int>(i + 1));
    ASSERT_EQ(fields.size(), 6u);
    // The Field value picks the same column in the read-back row that Write put the cell in.
    EXPECT_EQ(fields[static_cast<std::size_t>(cases[i].field)], cases[i].stored);
  }
}

TEST_F(ValuesEndToEnd, TheConfigKeyPutsTheDisplayTextsFirstAgain) {
  // The case's stored text is not compared in this test. Write uses only its cell and field, and
  // the first run just has to succeed.
  Write({{XmlCell{"", "0.7807", "", "0.00%"}, kDouble, "0.7807"}});
  ASSERT_EQ(RunProgram(dir_.path(), {"session=vals.xlf", "logfile=a.log"}), 0) << Log("a.log");
  // The config file goes into the test folder's home/.local/share/vellutab, where the second run
  // reads it.
  const std::string config_dir = dir_.File("home/.local/share/vellutab");
  std::filesystem::create_directories(config_dir);
  std::ofstream(config_dir + "/config.ini") << "[Excel]\nNativeReaderFirst=1\n";
  // The display text "78.07%" is not a number.
  EXPECT_EQ(RunProgram(dir_.path(), {"session=vals.xlf", "logfile=b.log"}), 1) << Log("b.log");
  // The rejected value is logged as the display text, which shows the display text was read
  // instead of the cell's number.
  EXPECT_THAT(Log("b.log"), ::testing::HasSubstr("Value: 78.07%"));
}

// A binary workbook (.xlsb) written by Excel: its RK numbers load exact into Double fields.
TEST_F(ValuesEndToEnd, AnXlsbWorkbookLoadsThroughTheProgram) {
  // The workbook comes from the shared test data, and the test is skipped when that data is
  // absent.
  const std::string book = std::string(VELLUTAB_SHARED_DIR) + "/testdata/workbooks/RkNumber.xlsb";
  if (!std::filesystem::exists(book)) GTEST_SKIP() << "no shared test workbooks";
  std::filesystem::copy_file(book, dir_.File("rk.xlsb"));
  std::ofstream(dir_.File("rk.sql"))
      << "create table [Rk] ([fX100] Double, [fInt] Double, [sample] Double);\r\n";
  ASSERT_EQ(RunProgram(dir_.path(), {"database=db.mdb", "dest_sql=rk.sql", "logfile=rk.log"}), 0)
      << Log("rk.log");
  std::ofstream(dir_.File("rk.xlf"))
      << "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\n"
      << "SourceFile=rk.xlsb\r\nSheet=RkNumber\r\nHeader=1\r\nDestTable=Rk\r\nLoadType=0\r\n"
      << "DestFields=fX100*double**|fInt*double**|sample*double**\r\n"
      << "[TargetDB]\r\nDatabase=db.mdb\r\n";
  // LoadType=0 appends, but the table is new, so only the workbook's rows are present.
  ASSERT_EQ(RunProgram(dir_.path(), {"session=rk.xlf", "logfile=load.log"}), 0) << Log("load.log");
  // The rows are expected in sheet order and compared exactly as their printed text.
  EXPECT_THAT(Rows("Rk"),
              ::testing::ElementsAre("0,0,10000000", "0,1,1200455", "1,0,0.01", "1,1,12004.55"));
}

// Dates of a 1904-system workbook load as the days the workbook shows (its TEXT() results beside
// them), not four years early.
TEST_F(ValuesEndToEnd, Dates1904LoadAsTheDaysTheWorkbookShows) {
  const std::string book = std::string(VELLUTAB_SHARED_DIR) + "/testdata/workbooks/1904_1904.xlsb";
  if (!std::filesystem::exists(book)) GTEST_SKIP() << "no shared test workbooks";
  std::filesystem::copy_file(book, dir_.File("d.xlsb"));
  std::ofstream(dir_.File("d.sql"))
      << "create table [D] ([N] Double, [Day] DateTime, [Shown] Text(20), [Also] Text(20));\r\n";
  ASSERT_EQ(RunProgram(dir_.path(), {"database=db.mdb", "dest_sql=d.sql", "logfile=d.log"}), 0)
      << Log("d.log");
  std::ofstream(dir_.File("d.xlf"))
      << "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\n"
      << "SourceFile=d.xlsb\r\nSheet=Sheet1\r\nHeader=0\r\nDestTable=D\r\nLoadType=0\r\n"
      << "DestFields=N*double**|Day*datetime**|Shown*varchar(20)**|Also*varchar(20)**\r\n"
      << "[TargetDB]\r\nDatabase=db.mdb\r\n";
  ASSERT_EQ(RunProgram(dir_.path(), {"session=d.xlf", "logfile=load.log"}), 0) << Log("load.log");
  // Under the 1904 system serial 1 is January 2, 1904. The Day field and both text columns must
  // therefore agree on that day, and likewise for 11, 111, 1111 and 11111.
  EXPECT_THAT(Rows("D"),
              ::testing::ElementsAre("1,\"01/02/04 00:00:00\",\"1904-01-02\",\"1904-01-02\"",
                                     "11,\"01/12/04 00:00:00\",\"1904-01-12\",\"1904-01-12\"",
                                     "111,\"04/21/04 00:00:00\",\"1904-04-21\",\"1904-04-21\"",
                                     "1111,\"01/16/07 00:00:00\",\"1907-01-16\",\"1907-01-16\"",
                                     "11111,\"06/03/34 00:00:00\",\"1934-06-03\",\"1934-06-03\""));
}

}  // namespace
}  // namespace vellutab::end_to_end
