// The program run as a user runs it: workbooks written here, a database made by the engine, its
// table created by a SQL script through the program, loads driven by session files; the result
// read back with our reader and with mdbtools.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include "end_to_end_fixture.h"
#include "support/temp_dir.h"
#include "support/zip_bytes.h"
#include "xlsx_writer.h"

namespace vellutab::end_to_end {
namespace {

using testing::ReadFile;
using workbook::DateCell;
using workbook::ExcelSerial;

// Two rows covering every column type are appended under en-GB. Zoë's date is the text
// "03/04/2020", read day first by dd/mm/yyyy as 3 April, which the export writes month first as
// "04/03/20". Anna's 29 February 2024 is a real date cell.
TEST_F(EndToEnd, AppendStoresEveryKindOfValueAndMdbToolsReadsItBack) {
  Book("a.xlsx",
       {SaleRow(1, "Anna", 3, 12.5, 0.25, DateCell{ExcelSerial(2024, 2, 29)}, "Yes",
                std::string(300, 'm')),
        SaleRow(2, "Zoë", -7, 1e6, 1.0 / 3, std::string("03/04/2020"), "No", std::monostate{})});
  // Date cells arrive as values, in the regional short date: the session's day-first format is
  // the British one.
  EXPECT_EQ(RunProgram(dir_.path(), {"session=" + Session("a.xlf", "a.xlsx", 0), "logfile=a.log"},
                       "", "en-GB"),
            0)
      << Log("a.log");
  // The log of a clean run, time stamps aside.
  const std::vector<std::string> lines = LogLines(dir_.File("a.log"));
  // There are seven lines: session name, start, source, target, a progress line, the total, and
  // the end.
  ASSERT_EQ(lines.size(), 7u) << Log("a.log");
  EXPECT_EQ(lines[0], "[info]\ta.xlf");
  EXPECT_EQ(lines[1], "Start Convert");
  EXPECT_EQ(lines[2], "From File: a.xlsx Sheet Data");
  EXPECT_EQ(lines[3], "To Table: [Sales]");
  // rfind(text, 0) == 0 is a starts-with test. The prefix "00:00:0" accepts any elapsed time under
  // ten seconds.
  EXPECT_EQ(lines[4].rfind("2 records    Elapsed: 00:00:0", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5], "Total Convert Records: 2");
  EXPECT_EQ(lines[6], "End Convert");
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 2u) << Log("a.log");
  // Currency comes back with four decimals (12.5000), Yes/No as 1 or 0, and the date month first
  // with a two-digit year.
  EXPECT_EQ(rows[0],
            "1,\"Anna\",3,12.5000,0.25,\"02/29/24 00:00:00\",1,\"" + std::string(300, 'm') + "\"");
  // The workbook shows 1/3 with 15 significant digits, and the display text is what loads.
  EXPECT_EQ(
      rows[1],
      "2,\"Zoë\",-7,1000000.0000,0.333333333333,\"04/03/20 00:00:00\",0,\"\"");  // an empty Memo
                                                                                 // cell is an empty
                                                                                 // text
  if (std::system("command -v mdb-export >/dev/null 2>&1") == 0) {
    // This check runs only where command -v finds mdb-export. The export's exit status is ignored;
    // only the two names, one of them non-ASCII, are looked for in its output.
    std::string exported = dir_.File("export.csv");
    std::system(
        ("mdb-export " + Quote(dir_.File("db.mdb")) + " Sales > " + Quote(exported)).c_str());
    EXPECT_NE(ReadFile(exported).find("\"Anna\""), std::string::npos) << ReadFile(exported);
    EXPECT_NE(ReadFile(exported).find("\"Zoë\""), std::string::npos) << ReadFile(exported);
  }
}

// Each case writes its own workbook d<i>.xlsx with Id i and the same session name d.xlf holding
// that case's format. Appends accumulate, so after case i the table holds i+1 rows. Only the first
// case reads as 4 March ("03/04/20"); all the others read as 3 April.
TEST_F(EndToEnd, DatesLoadInTheFormatTheSessionNames) {
  struct Case {
    const char* format;
    workbook::Cell value;
    const char* stored;  // as our export writes a date
  };
  const Case cases[] = {
      {"mm/dd/yyyy", std::string("03/04/2020"), "03/04/20 00:00:00"},
      {"dd.mm.yyyy", std::string("03.04.2020"), "04/03/20 00:00:00"},
      {"yyyy-mm-dd hh24:mi:ss", std::string("2020-04-03 13:45:10"), "04/03/20 13:45:10"},
      {"yyyymmdd", std::string("20200403"), "04/03/20 00:00:00"},
      {"dd mon yyyy", std::string("3 Apr 2020"), "04/03/20 00:00:00"},
      {"mon dd yyyy hh:miAM", std::string("Apr 3 2020 1:45PM"), "04/03/20 13:45:00"},
      {"Excel Date", ExcelSerial(2020, 4, 3), "04/03/20 00:00:00"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].format);
    const std::string book = "d" + std::to_string(i) + ".xlsx";
    Book(book,
         {SaleRow(static_cast<double>(i), "d", 1, 1, 1, cases[i].value, "Yes", std::string("n"))});
    const std::string session = Session("d.xlf", book, 0);
    std::string text = ReadFile(dir_.File(session));
    // This replaces the 10 characters of the first "dd/mm/yyyy", the format in Sold's DestFields
    // entry. "Excel Date" is given a serial number cell instead of text.
    text.replace(text.find("dd/mm/yyyy"), 10, cases[i].format);
    testing::WriteFile(dir_.File(session), text);
    EXPECT_EQ(RunProgram(dir_.path(), {"session=d.xlf", "logfile=d.log"}), 0) << Log("d.log");
    const std::vector<std::string> rows = Rows();
    // Ids 0 to 6 are single digits, so in the sorted rows rows[i] is the row of case i.
    ASSERT_EQ(rows.size(), i + 1) << Log("d.log");
    // Surrounding the date with ",\"" and "\"," makes it match as a whole quoted field.
    EXPECT_NE(rows[i].find(std::string(",\"") + cases[i].stored + "\","), std::string::npos)
        << rows[i];
    // Each case then starts without the previous case's d.log.
    std::filesystem::remove(dir_.File("d.log"));
  }
}

// Append loads ids 1 and 2. Update by Id rewrites id 2 as Deux and skips id 3, so there are still
// 2 rows. Upsert adds id 3, giving 3 rows. Replace with first.xlsx empties the table and loads ids
// 1 and 2 again, so id 2 reads Two.
TEST_F(EndToEnd, ReplaceUpdateAndUpsertFollowTheKey) {
  Book("first.xlsx",
       {SaleRow(1, "One", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a")),
        SaleRow(2, "Two", 2, 2, 2, std::string("02/01/2021"), "No", std::string("b"))});
  EXPECT_EQ(RunProgram(dir_.path(), {"session=" + Session("s1.xlf", "first.xlsx", 0)}), 0);
  Book("second.xlsx",
       {SaleRow(2, "Deux", 20, 2, 2, std::string("02/01/2021"), "Yes", std::string("bb")),
        SaleRow(3, "Trois", 3, 3, 3, std::string("03/01/2021"), "No", std::string("c"))});
  EXPECT_EQ(RunProgram(dir_.path(), {"session=" + Session("up.xlf", "second.xlsx", 2, "Id")}), 0);
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  // Sorted rows put id 2 at index 1.
  EXPECT_EQ(rows[1].rfind("2,\"Deux\",20,", 0), 0u) << rows[1];
  EXPECT_EQ(RunProgram(dir_.path(), {"session=" + Session("ups.xlf", "second.xlsx", 3, "Id")}), 0);
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(RunProgram(dir_.path(), {"session=" + Session("rep.xlf", "first.xlsx", 1)}), 0);
  rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].rfind("2,\"Two\",2,", 0), 0u) << rows[1];
}

// The second Id 1 breaks the primary key and "Maybe" is no Yes/No value, so two of the four rows
// load. The exit code is 1 although rows were loaded. A session file that does not exist also
// gives 1.
TEST_F(EndToEnd, RejectedRowsAreCountedAndTheExitCodeSaysSo) {
  Book("bad.xlsx",
       {SaleRow(1, "Ok", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a")),
        SaleRow(1, "Same key", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a")),
        SaleRow(2, "Bad flag", 1, 1, 1, std::string("01/01/2021"), "Maybe", std::string("a")),
        SaleRow(3, "Ok too", 1, 1, 1, std::string("01/01/2021"), "No", std::string("a"))});
  EXPECT_EQ(
      RunProgram(dir_.path(), {"session=" + Session("bad.xlf", "bad.xlsx", 0), "logfile=bad.log"}),
      1);
  EXPECT_EQ(Rows().size(), 2u);
  std::string log = Log("bad.log");
  EXPECT_NE(log.find("already in unique index"), std::string::npos) << log;
  EXPECT_NE(log.find("is not a Yes/No value"), std::string::npos) << log;
  EXPECT_EQ(RunProgram(dir_.path(), {"session=missing.xlf"}), 1);
}

// Three rejected rows among good ones, against error limits around three.
struct LimitCase {
  // This is written into the session as ErrorsToAllow; 0 means no limit.
  int errors_to_allow;
  // These are the names left in Sales, in sorted row order.
  std::vector<std::string> loaded_names;
  // This says whether the log must hold the line saying the limit was exceeded.
  bool breaks;
};

// Rows 2, 3 and 4 are rejected: "Maybe", the day 31/02/2021 that does not exist, and "Perhaps".
// With a limit of 2, the third rejection at row 4 stops the load before row 5, leaving only
// "first". With 3 or 0, row 5 loads as well.
TEST_F(EndToEnd, TheErrorLimitStopsTheLoadAndTheBadRecordFileKeepsTheRawValues) {
  Book("lim.xlsx",
       {SaleRow(1, "first", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a")),
        SaleRow(2, "say \"hi\", ok", 2, 2.5, 1, std::string("02/01/2021"), "Maybe",
                std::string("b")),
        SaleRow(3, "three", 3, 3, 1, std::string("31/02/2021"), "No",
                std::string("line one\r\nline two")),
        SaleRow(4, "four", 4, 4, 1, std::string("04/01/2021"), "Perhaps", std::monostate{}),
        SaleRow(5, "last", 5, 5, 1, std::string("05/01/2021"), "No", std::string("e"))});
  // The file opens with the UTF-8 byte order mark, quotes every field and doubles inner quotes,
  // and ends lines in CRLF. It holds the raw cell text; the note's CRLF becomes one space and the
  // empty note becomes "". It is the same in all three cases, so the rejection that breaks the
  // load is written too.
  const std::string bad_records =
      "\xEF\xBB\xBF\"Id\",\"Name\",\"Qty\",\"Price\",\"Ratio\",\"Sold\",\"Paid\",\"Note\"\r\n"
      "\"2\",\"say \"\"hi\"\", ok\",\"2\",\"2.5\",\"1\",\"02/01/2021\",\"Maybe\",\"b\"\r\n"
      "\"3\",\"three\",\"3\",\"3\",\"1\",\"31/02/2021\",\"No\",\"line one line two\"\r\n"
      "\"4\",\"four\",\"4\",\"4\",\"1\",\"04/01/2021\",\"Perhaps\",\"\"\r\n";
  const LimitCase cases[] = {{2, {"first"}, true},  // the third rejected row passes the limit
                             {3, {"first", "last"}, false},
                             {0, {"first", "last"}, false}};  // 0: no limit
  for (const auto& limit : cases) {
    SCOPED_TRACE("ErrorsToAllow=" + std::to_string(limit.errors_to_allow));
    // Sales is emptied through the program before each case, so the names show only this run.
    testing::WriteFile(dir_.File("empty.sql"), "delete from [Sales];\r\n");
    EXPECT_EQ(RunProgram(dir_.path(), {"database=db.mdb", "dest_sql=empty.sql"}), 0);
    const std::string session =
        Session("lim.xlf", "lim.xlsx", 0, "",
                "ErrorsToAllow=" + std::to_string(limit.errors_to_allow) + "\r\n");
    // Every case has rejected rows, so each exits with 1.
    EXPECT_EQ(RunProgram(dir_.path(), {"session=" + session, "logfile=lim.log"}), 1);
    std::vector<std::string> names;
    for (const auto& row : Rows()) {
      // The name is the first quoted field, so `1,"first",1,…` gives first.
      const std::size_t open = row.find('"');  // the names hold no quotes
      names.push_back(row.substr(open + 1, row.find('"', open + 1) - open - 1));
    }
    EXPECT_EQ(names, limit.loaded_names) << Log("lim.log");
    EXPECT_EQ(ReadFile(dir_.File("lim_bad.csv")), bad_records);
    const std::vector<std::string> lines = LogLines(dir_.File("lim.log"));
    // The line is compared whole, including its trailing space, so it must appear as one exact log
    // line.
    const std::string break_line =
        "Maxinum error count (" + std::to_string(limit.errors_to_allow) + ") exceeded. ";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), break_line), limit.breaks ? 1 : 0)
        << Log("lim.log");
    // Each case, whether broken or not, points the log to the bad-record file.
    EXPECT_NE(Log("lim.log").find("Please see the Bad File: "), std::string::npos);
    std::filesystem::remove(dir_.File("lim.log"));
    std::filesystem::remove(dir_.File("lim_bad.csv"));
  }
  // A later run that rejects nothing removes the bad-record file an earlier run left.
  testing::WriteFile(dir_.File("lim_bad.csv"), bad_records);
  Book("lim.xlsx", {SaleRow(7, "clean", 1, 1, 1, std::string("01/01/2021"), "No", std::string())});
  EXPECT_EQ(RunProgram(dir_.path(), {"session=lim.xlf", "logfile=lim.log"}), 0) << Log("lim.log");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("lim_bad.csv")));
}

// The same four rows are written by the BIFF8 writer and the .xlsx writer and each is loaded with
// Replace; the two tables must match row for row.
TEST_F(EndToEnd, AnXlsWorkbookLoadsTheSameRowsAsItsXlsxTwin) {
  // The note holds a CRLF, a lone LF and the literal text "_x000D_", which .xlsx uses as the
  // escape for a carriage return; it must come back unchanged.
  const std::string multi_line_note = "12 High Street\r\nFlat 3\nnot a break: _x000D_";
  // Texts long enough to spread the shared strings over several records of the .xls file.
  const std::string long_note = "Überlänge " + std::string(5000, 'x');
  const std::vector<std::vector<workbook::Cell>> data = {
      SaleRow(1, "Anna", 3, 12.5, 0.25, DateCell{ExcelSerial(2024, 2, 29)}, "Yes", long_note),
      SaleRow(2, "Zoë", -7, 1e6, 1.0 / 3, std::string("03/04/2020"), "No", std::monostate{}),
      SaleRow(3, "€ and ☃", 0, 0.01, -2.5e-3, DateCell{ExcelSerial(1999, 12, 31)}, "no",
              long_note + "y"),
      // A multi-line note: the .xlsx file holds its carriage returns, and the text that merely
      // looks like one, as Excel's escapes.
      SaleRow(4, "Lines", 1, 1, 1, std::string("01/01/2021"), "Yes", multi_line_note),
  };
  Book("twin.xls", data);
  Book("twin.xlsx", data);
  // Date cells arrive in the regional short date, day first as the session's format.
  EXPECT_EQ(
      RunProgram(dir_.path(), {"session=" + Session("xls.xlf", "twin.xls", 1), "logfile=xls.log"},
                 "", "en-GB"),
      0)
      << Log("xls.log");
  const std::vector<std::string> from_xls = Rows();
  ASSERT_EQ(from_xls.size(), 4u) << Log("xls.log");
  EXPECT_NE(from_xls[3].find(multi_line_note), std::string::npos) << from_xls[3];
  EXPECT_EQ(RunProgram(dir_.path(),
                       {"session=" + Session("xlsx.xlf", "twin.xlsx", 1), "logfile=xlsx.log"}, "",
                       "en-GB"),
            0)
      << Log("xlsx.log");
  // Replace emptied the table before the second load, so the comparison covers the whole table.
  EXPECT_EQ(Rows(), from_xls);
}

// Replaces the part `name` of the package at `path` by `change` applied to its text; `store`
// keeps it uncompressed.
void RewritePart(const std::string& path, const std::string& name,
                 const std::function<void(std::string&)>& change, bool store = false) {
  // The archive is opened in place, and the part is read whole by its recorded size and changed.
  // It is put back under the same index, and zip_close writes the archive. content is a local that
  // lives until zip_close, which is where libzip reads the buffer. An ASSERT here leaves only this
  // helper, not the test.
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), 0, &error);
  ASSERT_NE(archive, nullptr);
  zip_stat_t stat;
  ASSERT_EQ(zip_stat(archive, name.c_str(), 0, &stat), 0);
  std::string content(stat.size, '\0');
  zip_file_t* file = zip_fopen_index(archive, stat.index, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(zip_fread(file, content.data(), content.size()), static_cast<zip_int64_t>(stat.size));
  zip_fclose(file);
  change(content);
  zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
  ASSERT_EQ(zip_file_replace(archive, stat.index, source, 0), 0);
  // A stored part keeps its bytes as plain text inside the ZIP file, where a later byte edit can
  // find them.
  if (store) zip_set_file_compression(archive, stat.index, ZIP_CM_STORE, 0);
  ASSERT_EQ(zip_close(archive), 0);
}

// A first load leaves one row, Kept. Each damaged workbook must then fail with exit 1, leave that
// row as it was, and have the log name the damaged part with its reason.
TEST_F(EndToEnd, ADamagedWorkbookFailsNamingItsPartAndLeavesTheTableAsItWas) {
  Book("good.xlsx",
       {SaleRow(1, "Kept", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a"))});
  ASSERT_EQ(RunProgram(dir_.path(), {"session=" + Session("good.xlf", "good.xlsx", 0)}), 0);
  const std::vector<std::string> before = Rows();
  ASSERT_EQ(before.size(), 1u);

  const std::string sheet = "xl/worksheets/sheet1.xml";
  const std::string strings = "xl/sharedStrings.xml";
  // Cutting right after this opening tag keeps 20 complete rows and leaves one <row> unclosed.
  const std::string row21 = "<row r=\"21\">";
  const auto in_file = [this](const std::string& name, const std::function<void(std::string&)>& f) {
    std::string bytes = ReadFile(dir_.File(name));
    f(bytes);
    testing::WriteFile(dir_.File(name), bytes);
  };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;  // given the workbook's name
    std::string error;
  };
  const Case cases[] = {
      {"worksheet XML cut after 20 rows",
       [&](const std::string& book) {
         RewritePart(dir_.File(book), sheet,
                     [&](std::string& xml) { xml.resize(xml.find(row21) + row21.size()); });
       },
       sheet + " is damaged: the XML ends before the element <row> is closed"},
      {"a cell whose value is not closed",
       [&](const std::string& book) {
         RewritePart(dir_.File(book), sheet, [](std::string& xml) {
           // This removes the "</v>" that closes A3's value, so the value is followed directly by
           // </c>.
           xml.erase(xml.find("</v></c>", xml.find("<c r=\"A3\">")), 4);
         });
       },
       sheet + " is damaged: the end tag </c> does not close <v>"},
      {"a run of blanks in the worksheet past the size bound",
       [&](const std::string& book) {
         RewritePart(dir_.File(book), sheet, [&](std::string& xml) {
           // 9 << 20 is 9,437,184 spaces inside row 21, above the 8 MB bound the error names.
           xml.insert(xml.find(row21) + row21.size(), std::size_t{9} << 20, ' ');
         });
       },
       sheet + " is damaged: a tag or text runs past 8 MB"},
      {"one letter of the shared strings changed",
       [&](const std::string& book) {
         // The shared strings are rewritten unchanged but stored, so "Row 7" lies as raw bytes in
         // the file. Changing its first letter then leaves the CRC in the ZIP directory stale.
         RewritePart(
             dir_.File(book), strings, [](std::string&) {}, true);
         in_file(book, [](std::string& zip) { zip[zip.find("Row 7")] = 'r'; });
       },
       strings + " is damaged: its CRC does not match the one the ZIP directory records"},
      {"the worksheet's recorded CRC changed",
       [&](const std::string& book) {
         in_file(book, [&](std::string& zip) { testing::ChangeRecordedCrc(zip, sheet); });
       },
       sheet + " is damaged: its CRC does not match the one the ZIP directory records"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    // Replace would empty the table first: a load of what came before the damage shows at once.
    const std::string book = "bad" + std::to_string(i) + ".xlsx";
    workbook::SheetRows data = {{std::string("Id"), std::string("Name"), std::string("Qty"),
                                 std::string("Price"), std::string("Ratio"), std::string("Sold"),
                                 std::string("Paid"), std::string("Note")}};
    // Thirty rows, ids 101 to 130, make sure a row 21 exists for the cuts above.
    for (int row = 1; row <= 30; ++row) {
      data.push_back(SaleRow(100 + row, "Row " + std::to_string(row), 1, 1, 1,
                             std::string("01/01/2021"), "Yes", std::string("n")));
    }
    workbook::WriteXlsx(dir_.File(book), {{"Data", data}, {"Other", data}});
    c.damage(book);
    const std::string log = book + ".log";
    EXPECT_EQ(RunProgram(dir_.path(), {"session=" + Session("bad.xlf", book, 1), "logfile=" + log}),
              1)
        << Log(log);
    EXPECT_EQ(Rows(), before) << Log(log);
    EXPECT_THAT(Log(log), ::testing::HasSubstr("Can not read file \"" + book +
                                               "\" as Excel file: The part " + c.error));
  }
}

// Two workbooks (ids 1, 2, 11, 12) and a file that is no workbook sit in in/. The two good ones
// load and move to done/, and the broken one stays. The exit code is 1 because one file failed.
TEST_F(EndToEnd, NTo1LoadsAFolderMovesTheLoadedWorkbooksAndKeepsTheBrokenOne) {
  std::filesystem::create_directories(dir_.File("in"));
  std::filesystem::create_directories(dir_.File("done"));
  for (int book = 0; book < 2; ++book) {
    Book("in/b" + std::to_string(book) + ".xlsx",
         {SaleRow(10 * book + 1, "A", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a")),
          SaleRow(10 * book + 2, "B", 2, 2, 2, std::string("02/01/2021"), "No", std::string("b"))});
  }
  std::ofstream(dir_.File("in/broken.xlsx")) << "not a workbook";
  // Filter=*.xlsx also matches broken.xlsx, so it is tried and fails. The folders are given as
  // absolute paths.
  std::ofstream(dir_.File("n.xln"))
      << "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\nDestType=Table\r\n"
      << "DataFolder=" << dir_.File("in")
      << "\r\nFilter=*.xlsx\r\nMoveFiles=1\r\nMoveToFolder=" << dir_.File("done")
      << "\r\nMapColumns=0\r\nSheet=Data\r\nHeader=1\r\nDestTable=Sales\r\nLoadType=0\r\n"
      << "DestFields=Id*integer**|Name*varchar(20)**|Qty*smallint**|Price*currency**|"
      << "Ratio*double**|Sold*datetime*dd/mm/yyyy*|Paid*bit**|Note*longchar**\r\n"
      << "[TargetDB]\r\nDatabase=db.mdb\r\n";
  EXPECT_EQ(RunProgram(dir_.path(), {"session=n.xln", "logfile=n.log"}), 1);  // one file failed
  EXPECT_EQ(Rows().size(), 4u) << Log("n.log");
  EXPECT_TRUE(std::filesystem::exists(dir_.File("done/b0.xlsx")));
  EXPECT_TRUE(std::filesystem::exists(dir_.File("done/b1.xlsx")));
  EXPECT_TRUE(std::filesystem::exists(dir_.File("in/broken.xlsx")));
  const std::string log = Log("n.log");
  EXPECT_NE(log.find("Succeeded 2 files"), std::string::npos) << log;
  EXPECT_NE(log.find("Failed (partly) 1 files"), std::string::npos) << log;
}

TEST_F(EndToEnd, AllSheetsPartRowsAndAnSqlFileInsteadOfTheDatabase) {
  workbook::SheetRows header = {{std::string("Id"), std::string("Name"), std::string("Qty"),
                                 std::string("Price"), std::string("Ratio"), std::string("Sold"),
                                 std::string("Paid"), std::string("Note")}};
  workbook::SheetRows first = header, second = header;
  for (int i = 1; i <= 5; ++i) {
    first.push_back(SaleRow(i, "one", i, 1, 1, std::string("01/01/2021"), "Yes", std::string("n")));
    second.push_back(
        SaleRow(100 + i, "two", i, 1, 1, std::string("01/01/2021"), "No", std::string("n")));
  }
  workbook::WriteXlsx(dir_.File("two.xlsx"), {{"First", first}, {"Second", second}});
  std::string session = Session("all.xlf", "two.xlsx", 0);
  std::string text = Log(session);
  // "Sheet=Data" is exactly 10 characters, replaced by Sheet=ALL, so both sheets load: 10 rows.
  text.replace(text.find("Sheet=Data"), 10, "Sheet=ALL");
  std::ofstream(dir_.File(session)) << text << "[Rows]\r\n";
  EXPECT_EQ(RunProgram(dir_.path(), {"session=" + session, "logfile=all.log"}), 0)
      << Log("all.log");
  EXPECT_EQ(Rows().size(), 10u) << Log("all.log");

  // "Part": skip 1 row, load 2; an SQL file instead of the database.
  std::ofstream(dir_.File("part.xlf"))
      << text.substr(0, text.find("[TargetDB]")) << "LoadRowsType=Part\r\nLoadRows=2\r\n"
      << "SkipRows=1\r\nSaveToSqlFile=" << dir_.File("out.sql") << "\r\nSqlToSqlEncoding=UTF-8\r\n"
      << text.substr(text.find("[TargetDB]"));
  EXPECT_EQ(RunProgram(dir_.path(), {"session=part.xlf", "logfile=part.log"}), 0)
      << Log("part.log");
  // The output goes to out.sql, so the table still holds the 10 rows of the first run.
  EXPECT_EQ(Rows().size(), 10u);  // the database is not touched
  const std::string sql = Log("out.sql");
  std::size_t statements = 0;
  // Each search restarts one character past the previous hit, counting every "insert into".
  for (std::size_t at = sql.find("insert into"); at != std::string::npos;
       at = sql.find("insert into", at + 1)) {
    ++statements;
  }
  // The sheets are read as one stream: row 1 skipped, rows 2 and 3 of the first sheet written.
  EXPECT_EQ(statements, 2u) << sql;
  // A date of a format with a fixed order is written as ISO text, which no locale reads otherwise.
  EXPECT_NE(sql.find("values (2,'one',2,1,1,'2021-01-01',1,'n')"), std::string::npos) << sql;
}

// The workspace lists both sessions, one per CRLF line, with the database given on the command
// line. Both loads succeed, giving 2 rows. Then a missing database fails with exit 1 in two ways:
// from the session's [TargetDB], whose message names the absolute path, and from access_database
// on the command line, whose message names nope.mdb as given.
TEST_F(EndToEnd, WorkspaceRunsItsSessionsAndLogonErrorsNameTheDatabase) {
  Book("w1.xlsx", {SaleRow(1, "One", 1, 1, 1, std::string("01/01/2021"), "Yes", std::string("a"))});
  Book("w2.xlsx", {SaleRow(2, "Two", 2, 2, 2, std::string("02/01/2021"), "No", std::string("b"))});
  // Session returns its name, so each session file is written as its name goes into ws.txt.
  std::ofstream(dir_.File("ws.txt")) << Session("w1.xlf", "w1.xlsx", 0) << "\r\n"
                                     << Session("w2.xlf", "w2.xlsx", 0) << "\r\n";
  EXPECT_EQ(RunProgram(dir_.path(), {"workspace=ws.txt", "database=db.mdb", "logfile=ws.log"}), 0)
      << Log("ws.log");
  EXPECT_EQ(Rows().size(), 2u);

  std::ofstream(dir_.File("nodb.xlf")) << "[Load]\r\nConvertType=ExcelToTable\r\n[TargetDB]\r\n"
                                       << "Database=" << dir_.File("missing.mdb") << "\r\n";
  EXPECT_EQ(RunProgram(dir_.path(), {"session=nodb.xlf", "logfile=nodb.log"}), 1);
  EXPECT_NE(
      Log("nodb.log").find("Can not via ini login database " + dir_.File("missing.mdb") + ". "),
      std::string::npos)
      << Log("nodb.log");
  EXPECT_EQ(
      RunProgram(dir_.path(), {"session=w1.xlf", "access_database=nope.mdb", "logfile=p.log"}), 1);
  EXPECT_NE(Log("p.log").find("Can not via cmd login database nope.mdb. "), std::string::npos)
      << Log("p.log");
}

}  // namespace
}  // namespace vellutab::end_to_end
