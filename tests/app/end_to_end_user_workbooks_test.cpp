// Workbooks as users fill them in, loaded through the built program: numbers with thousands
// separators, day-first dates, reordered columns, headers full of punctuation, folders with a
// damaged workbook; and what a run that does not fully succeed says on standard error.

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "end_to_end_fixture.h"
#include "xlsx_writer.h"

namespace vellutab::end_to_end {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::ReadFile;
using testing::WriteFile;

// `session` with the date format of the field Sold replaced by `format`.
void SetSoldFormat(const std::string& path, const std::string& format) {
  std::string text = ReadFile(path);
  // The session written by Session carries the Sold format as "dd/mm/yyyy", and the 10 is that
  // token's length. Only the first occurrence, the format itself, is swapped, and the rest of the
  // Sold entry is kept.
  text.replace(text.find("dd/mm/yyyy"), 10, format);
  WriteFile(path, text);
}

// Every case cell except Id and Qty is written as text. The program therefore has to parse the
// number and date under the given locale and format. For example, under en-GB the text
// "03/04/2020" is day-first, so it is stored as April 3 and exported month-first as "04/03/20".
TEST_F(EndToEnd, GroupedNumbersAndDayFirstDatesLoadAsTheyRead) {
  struct Case {
    const char* locale;
    const char* format;  // of the field Sold
    const char* price;
    const char* ratio;
    const char* sold;
    const char* stored;  // Price, Ratio, Sold as our export writes them
  };
  const Case cases[] = {
      {"en-US", "auto detect", "1,234.50", "12,345.6", "03/04/2020",
       "1234.5000,12345.6,\"03/04/20 00:00:00\""},
      {"en-GB", "auto detect", "1,234.50", "1,234,567.25", "03/04/2020",
       "1234.5000,1234567.25,\"04/03/20 00:00:00\""},
      {"fr-FR", "auto detect", "12,5", "0,25", "03/04/2020", "12.5000,0.25,\"04/03/20 00:00:00\""},
      {"en-GB", "dd/mm/yyyy", "7", "1", "3/4/20", "7.0000,1,\"04/03/20 00:00:00\""},
      {"en-US", "mm/dd/yyyy", "7", "1", "3/4/20", "7.0000,1,\"03/04/20 00:00:00\""},
  };
  // The table is never emptied between passes and Session is given load type 0, so rows
  // accumulate. Pass i expects i+1 stored rows and checks only the newest one.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.locale) + " " + c.format + " " + c.sold);
    const std::string id = std::to_string(i + 1);
    // Text cells hold what the workbook shows.
    workbook::SheetRows rows = {
        {std::string("Id"), std::string("Name"), std::string("Qty"), std::string("Price"),
         std::string("Ratio"), std::string("Sold"), std::string("Paid"), std::string("Note")},
        {static_cast<double>(i + 1), std::string("g"), 1.0, std::string(c.price),
         std::string(c.ratio), std::string(c.sold), std::string("Yes"), std::string("n")}};
    // The same workbook name is rewritten on each pass, so the session built next always points at
    // the current case's cells.
    workbook::WriteXlsx(dir_.File("g.xlsx"), {{"Data", rows}});
    const std::string session = Session("g.xlf", "g.xlsx", 0);
    SetSoldFormat(dir_.File(session), c.format);
    // The fourth argument runs the program under the case's locale. The empty third argument asks
    // for no standard-error file.
    EXPECT_EQ(RunProgram(dir_.path(), {"session=g.xlf", "logfile=g.log"}, "", c.locale), 0)
        << Log("g.log");
    const std::vector<std::string> stored = Rows();
    ASSERT_EQ(stored.size(), i + 1) << Log("g.log");
    // The expected row has the Id, the quoted Name, Qty 1, the case's Price, Ratio and Sold, then
    // Paid "Yes" stored as 1 and the quoted Note.
    EXPECT_EQ(stored[i], id + ",\"g\",1," + c.stored + ",1,\"n\"");
    // The log is deleted so that each pass starts without the previous pass's log file.
    std::filesystem::remove(dir_.File("g.log"));
  }
}

// Session with load type 0 keeps Sold as dd/mm/yyyy. Under that format "25/12/2020" fits, but
// "12/25/2020" would need month 25, so only the first row can load.
TEST_F(EndToEnd, ADateAgainstItsChosenFormatIsARejectedRowNamedOnStandardError) {
  Book("c.xlsx",
       {SaleRow(1, "ok", 1, 1, 1, std::string("25/12/2020"), "Yes", std::string("a")),
        SaleRow(2, "swapped", 1, 1, 1, std::string("12/25/2020"), "Yes", std::string("a"))});
  Session("c.xlf", "c.xlsx", 0);
  // Exit code 1 marks a run in which some rows were rejected. The third argument captures standard
  // error in err.txt.
  EXPECT_EQ(RunProgram(dir_.path(), {"session=c.xlf"}, dir_.File("err.txt")), 1);
  ASSERT_EQ(Rows().size(), 1u);
  // The accepted row is December 25, which the export writes month-first as "12/25/20".
  EXPECT_THAT(Rows()[0], HasSubstr("\"12/25/20 00:00:00\""));
  // No log file was asked for: standard error alone tells what happened and where to look.
  const std::string said = ReadFile(dir_.File("err.txt"));
  // The summary line gives the program name, the workbook, the "Partly" outcome, the number of
  // rows loaded and the first error.
  EXPECT_THAT(said, HasSubstr("vellutab: c.xlsx: Partly, 1 loaded; first error: "));
  EXPECT_THAT(said, HasSubstr("'12/25/2020' does not fit the date format dd/mm/yyyy"));
  EXPECT_THAT(said, HasSubstr("; rejected records in "));
  // The rejected row is written beside the workbook as the workbook's name plus "_bad.csv".
  EXPECT_TRUE(std::filesystem::exists(dir_.File("c_bad.csv")));
}

// The field names hold commas, spaces, '+', '=', ';' and braces. The session's DestFields uses '|'
// between fields and '*' inside each one, so these names have to survive being split on those
// separators.
TEST_F(EndToEnd, ReorderedColumnsAndPunctuatedFieldNamesLoadWhereTheyAreMapped) {
  WriteFile(dir_.File("odd.sql"),
            "create table [Odd] ([PO Box, Bldg, Pier] Text(20), [a+b=c] Text(20), "
            "[x;y{z}] Text(20));\r\n");
  // Running with database= and dest_sql= only executes the create-table script. The Odd table then
  // exists before any load.
  ASSERT_EQ(RunProgram(dir_.path(), {"database=db.mdb", "dest_sql=odd.sql", "logfile=o.log"}), 0)
      << Log("o.log");
  // The header row names columns one, two and three, and the single data row holds the texts "1",
  // "2" and "3".
  workbook::WriteXlsx(dir_.File("odd.xlsx"),
                      {{"Data",
                        {{std::string("one"), std::string("two"), std::string("three")},
                         {std::string("1"), std::string("2"), std::string("3")}}}});
  struct Case {
    const char* columns;
    const char* stored;
  };
  // Columns gives, for each destination field in order, the sheet column that feeds it. With
  // "3|2|1" the first field gets "3", and with "1|1|1" the same column fills all three fields.
  const Case cases[] = {
      {"3|2|1", "\"3\",\"2\",\"1\""},
      {"2|1|3", "\"2\",\"1\",\"3\""},
      {"1|1|1", "\"1\",\"1\",\"1\""},
      {"1|2|3", "\"1\",\"2\",\"3\""},
  };
  // LoadType=1 replaces the table's rows, so each pass leaves exactly the one row that ElementsAre
  // checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    WriteFile(dir_.File("odd.xlf"),
              std::string("[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\n") +
                  "DestType=Table\r\nSourceFile=odd.xlsx\r\nSheet=Data\r\nHeader=1\r\n" +
                  "Columns=" + c.columns + "\r\nMapColumns=1\r\nDestTable=Odd\r\nLoadType=1\r\n" +
                  "DestFields=PO Box, Bldg, Pier*varchar(20)**|a+b=c*varchar(20)**|" +
                  "x;y{z}*varchar(20)**\r\n[TargetDB]\r\nDatabase=db.mdb\r\n");
    EXPECT_EQ(RunProgram(dir_.path(), {"session=odd.xlf", "logfile=odd.log"}), 0) << Log("odd.log");
    EXPECT_THAT(Rows("Odd"), ::testing::ElementsAre(c.stored)) << Log("odd.log");
    std::filesystem::remove(dir_.File("odd.log"));
  }
}

// The damaged file sorts first, so the load has to go on past a failure before it reaches b0 and
// b1.
TEST_F(EndToEnd, AFolderLoadGetsPastADamagedFirstWorkbookAndSaysWhatItCouldNotMove) {
  std::filesystem::create_directories(dir_.File("in"));
  std::filesystem::create_directories(dir_.File("done"));
  // The file is plain text under an .xlsx name, so it cannot be read as a workbook.
  std::ofstream(dir_.File("in/a_broken.xlsx")) << "not a workbook";
  for (int book = 0; book < 2; ++book) {
    Book("in/b" + std::to_string(book) + ".xlsx",
         {SaleRow(book + 1, "A", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a"))});
  }
  std::ofstream(dir_.File("done/b1.xlsx")) << "loaded last week";  // the move must not replace it
  const std::string body =
      "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\nDestType=Table\r\n"
      "DataFolder=" +
      dir_.File("in") + "\r\nFilter=*.xlsx\r\nMoveFiles=1\r\nMoveToFolder=" + dir_.File("done") +
      "\r\nSheet=Data\r\nHeader=1\r\nDestTable=Sales\r\nLoadType=0\r\n"
      "DestFields=Id*integer**|Name*varchar(20)**|Qty*smallint**|Price*currency**|"
      "Ratio*double**|Sold*datetime*dd/mm/yyyy*|Paid*bit**|Note*longchar**\r\n"
      "[TargetDB]\r\nDatabase=db.mdb\r\n";
  // The first line "[Load]" is cut from body and written back followed by MapColumns=0. The key
  // therefore sits inside [Load], and the rest of the session is unchanged.
  WriteFile(dir_.File("n.xln"), "[Load]\r\nMapColumns=0\r\n" + body.substr(body.find('\n') + 1));
  // Exit code 1 follows from the failed workbook and the failed move, even though the other two
  // workbooks load.
  EXPECT_EQ(RunProgram(dir_.path(), {"session=n.xln", "logfile=n.log"}, dir_.File("err.txt")), 1);
  // One row from b0 and one from b1 load despite the broken file, because LoadType=0 keeps earlier
  // rows.
  EXPECT_EQ(Rows().size(), 2u) << Log("n.log");
  EXPECT_TRUE(std::filesystem::exists(dir_.File("done/b0.xlsx")));
  // b1 stays in the input folder because done already holds a file of that name. The check that
  // follows shows the existing file keeps its contents.
  EXPECT_TRUE(std::filesystem::exists(dir_.File("in/b1.xlsx")));
  EXPECT_EQ(ReadFile(dir_.File("done/b1.xlsx")), "loaded last week");
  const std::string said = ReadFile(dir_.File("err.txt"));
  EXPECT_THAT(said, HasSubstr("a_broken.xlsx: Failed; first error: Can not read file"));
  EXPECT_THAT(said, HasSubstr("Can not move file " + dir_.File("in/b1.xlsx")));
  // When the session has a MapColumns line, the warning about ignored keys must not appear.
  EXPECT_THAT(Log("n.log"), Not(HasSubstr("are ignored")));

  // Without "MapColumns=" the sheet and header keys are not read: the log says so.
  WriteFile(dir_.File("old.xln"), body);
  // The exit code is not checked here, because only the log message matters.
  RunProgram(dir_.path(), {"session=old.xln", "logfile=old.log"});
  EXPECT_THAT(Log("old.log"), HasSubstr("has no \"MapColumns=\" line, so its keys Sheet, Header "
                                        "are ignored"));
}

TEST_F(EndToEnd, CommandLineMistakesAreNamedAndDevicesAreLogFiles) {
  Book("w.xlsx", {SaleRow(1, "One", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a"))});
  Session("w.xlf", "w.xlsx", 1);  // Replace: each run starts again
  // This is a load-type 3 session keyed on Id. SaveToSqlFile is inserted just before [TargetDB],
  // which puts it at the end of the [Load] section.
  std::string upsert = ReadFile(dir_.File(Session("u.xlf", "w.xlsx", 3, "Id")));
  upsert.insert(upsert.find("[TargetDB]"), "SaveToSqlFile=u.sql\r\n");
  WriteFile(dir_.File("u.xlf"), upsert);
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string error;  // empty: nothing on standard error
  };
  // An unknown argument stops the whole run wherever it appears, and a misspelled key is named by
  // its key. A bare task name with no session is rejected, but it is accepted after a valid
  // session. A device path is accepted as the log file.
  const Case cases[] = {
      {{"--bogus"}, 1, "Unknown argument \"--bogus\": nothing is run"},
      {{"session=w.xlf", "--bogus"}, 1, "Unknown argument \"--bogus\": nothing is run"},
      {{"sesion=w.xlf", "database=db.mdb"}, 1, "Unknown argument \"sesion\": nothing is run"},
      {{"TaskName"}, 1, "Nothing to run: give session="},
      {{"session=u.xlf"}, 1, "Upsert is not supported with SaveToSqlFile"},
      {{"session=w.xlf", "logfile=/dev/null"}, 0, ""},
      {{"session=w.xlf", "TaskName"}, 0, ""},  // a scheduled task adds its name
  };
  for (const Case& c : cases) {
    // The trace shows the first and last arguments, which is enough to tell the cases apart.
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    EXPECT_EQ(RunProgram(dir_.path(), c.args, dir_.File("err.txt")), c.exit_code);
    const std::string said = ReadFile(dir_.File("err.txt"));
    if (c.error.empty()) {
      EXPECT_THAT(said, IsEmpty());
    } else {
      EXPECT_THAT(said, HasSubstr(c.error));
    }
  }
  // The upsert session is refused before any SQL file is written.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("u.sql")));
}

}  // namespace
}  // namespace vellutab::end_to_end
