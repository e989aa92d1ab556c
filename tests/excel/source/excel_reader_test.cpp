/*
 * Tests the Excel reader's sheet selection, header handling, record numbering and file checks
 * against an in-memory workbook, then tests the adaptive reader against shared workbooks on disk.
 * MemoryExcelObject answers the reader's sheet and cell queries from vectors of strings. Fixture
 * wraps it in a TExcelReader bound to a one-byte file, so that InitFile has a real path to check.
 * Each test sets the sheet option and header flag before Open, then walks records with GotoIndex,
 * HasNext and Next. The adaptive tests skip when the shared workbook folder is absent, and they
 * point XDG_CONFIG_HOME at a temporary folder.
 */
#include "excel/excel_reader.h"

#include <gtest/gtest.h>

#include "excel/adaptive_excel_reader.h"
#include "platform/error.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::TempDir;

// Sheets held in memory: each sheet is a list of rows, row 1 first.
class MemoryExcelObject : public TExcelObject {
 public:
  using Sheet = std::vector<std::vector<std::string>>;
  explicit MemoryExcelObject(std::vector<std::pair<std::string, Sheet>> sheets)
      : sheets_(std::move(sheets)) {}

  void OpenWorkbook() override {}
  // An empty row list counts as an empty sheet, and ReadHeader then returns no names.
  bool IsEmptySheet(int sheet) override { return sheets_[Index(sheet)].second.empty(); }
  void ReadSheetNames() override {
    // Names are appended in declared order; Index later maps the reader's listed indexes back to
    // them by name.
    for (const auto& [name, rows] : sheets_)
      MutableSheetNames().push_back(name);
  }
  std::int32_t ReadRowCount(int sheet) override {
    return static_cast<std::int32_t>(sheets_[Index(sheet)].second.size());
  }
  std::vector<std::string> ReadHeader(int sheet) override {
    const auto& rows = sheets_[Index(sheet)].second;
    return rows.empty() ? std::vector<std::string>{} : rows.front();
  }
  void SelectSheet(int sheet) override { SetCurrentSheet(sheet); }
  void OpenSheet() override {}
  void CloseSheet() override {}
  TCellVariant CellVariant(std::int32_t, std::int32_t) override { return {}; }
  std::string CellText(std::int32_t row, std::int32_t column) override {
    return CellDisplayText(row, column);
  }
  // Rows and columns are 1-based: row 2 reads rows[1]. A row past the end throws through at(),
  // while a column past the row's end, say 3 in a two-column row, gives an empty string.
  std::string CellDisplayText(std::int32_t row, std::int32_t column) override {
    const auto& rows = sheets_[Index(CurrentSheet())].second;
    const auto& cells = rows.at(static_cast<std::size_t>(row - 1));
    return static_cast<std::size_t>(column) <= cells.size()
               ? cells[static_cast<std::size_t>(column - 1)]
               : "";
  }

 private:
  std::size_t Index(int listed) const {
    // The listed index matches the declared order as long as no sheet was dropped before it.
    const std::string& name = SheetNames().at(static_cast<std::size_t>(listed));
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      if (sheets_[i].first == name) return i;
    }
    // A name not found in sheets_ falls back to the listed index as it stands.
    return static_cast<std::size_t>(listed);
  }

  std::vector<std::pair<std::string, Sheet>> sheets_;
};

// Builds count rows of columns cells, each cell named by prefix, row and column, so Rows(2, "a")
// gives {{"a1.1","a1.2"},{"a2.1","a2.2"}}.
MemoryExcelObject::Sheet Rows(int count, const std::string& prefix, int columns = 2) {
  MemoryExcelObject::Sheet rows;
  for (int r = 1; r <= count; ++r) {
    std::vector<std::string> row;
    for (int c = 1; c <= columns; ++c)
      row.push_back(prefix + std::to_string(r) + "." + std::to_string(c));
    rows.push_back(row);
  }
  return rows;
}

// A reader over two sheets of 5 and 4 rows, on a real (but unread) file.
struct Fixture {
  // The second sheet can be replaced to test a differing shape; its name ends in '$', so sheet
  // options are matched both with and without it.
  explicit Fixture(MemoryExcelObject::Sheet second = Rows(4, "b")) {
    testing::WriteFile(dir.File("book.xls"), "x");
    reader = std::make_unique<TExcelReader>(std::make_unique<MemoryExcelObject>(
        std::vector<std::pair<std::string, MemoryExcelObject::Sheet>>{
            {"Sheet1", Rows(5, "a")}, {"Sheet2$", std::move(second)}}));
    reader->InitFile(dir.File("book.xls"));
  }
  TempDir dir;
  std::unique_ptr<TExcelReader> reader;
};

std::vector<std::string> ReadAll(TExcelReader& reader) {
  std::vector<std::string> firsts;
  reader.GotoIndex(1);
  while (reader.HasNext()) {
    firsts.push_back(reader.Value(0) + "@" + reader.PositionText());
    reader.Next();
  }
  return firsts;
}

TEST(ExcelReader, SheetOptionsFindSheetsWithOrWithoutTheirDollar) {
  struct Case {
    const char* option;
    const char* selected;
  };
  // Matching ignores case and a trailing '$'; an empty option or "all" reports the first sheet as
  // selected.
  const Case cases[] = {{"Sheet1", "Sheet1"},  {"sheet1", "Sheet1"},   {"Sheet1$", "Sheet1"},
                        {"Sheet2", "Sheet2$"}, {"SHEET2$", "Sheet2$"}, {"", "Sheet1"},
                        {"all", "Sheet1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Fixture f;
    f.reader->SetSheet(c.option);
    f.reader->Open();
    EXPECT_EQ(f.reader->SheetOption(), c.selected);
  }
  // An option that names no sheet makes Open throw, with the option and the file in the message.
  Fixture f;
  f.reader->SetSheet("Other");
  try {
    f.reader->Open();
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "No Sheet \"Other\" in " + f.dir.File("book.xls"));
  }
}

TEST(ExcelReader, HeaderRowIsSkippedAndPositionsAreSheetRows) {
  Fixture f;
  f.reader->SetSheet("Sheet2");
  f.reader->SetHasHeader(true);
  f.reader->Open();
  // With row 1 as the header, Sheet2's four rows leave three records, and positions still count
  // sheet rows, starting from 2.
  EXPECT_EQ(f.reader->RecordCount(), 3);
  EXPECT_EQ(f.reader->FieldName(1), "b1.2");
  EXPECT_EQ(ReadAll(*f.reader),
            (std::vector<std::string>{"b2.1@ Sheet Sheet2 Row 2", "b3.1@ Sheet Sheet2 Row 3",
                                      "b4.1@ Sheet Sheet2 Row 4"}));
  // Opening again without a header counts all four rows, but field names still come from row 1.
  f.reader->SetHasHeader(false);
  f.reader->Open();
  EXPECT_EQ(f.reader->RecordCount(), 4);
  EXPECT_EQ(f.reader->FieldName(0), "b1.1");  // the first row's text even without a header
}

TEST(ExcelReader, AllSheetsAreLaidEndToEnd) {
  Fixture f;
  f.reader->SetSheet("ALL");
  f.reader->SetHasHeader(true);
  f.reader->Open();
  // In ALL mode each sheet's header row is dropped: 4 data rows from Sheet1 and 3 from Sheet2 give
  // 7.
  EXPECT_EQ(f.reader->RecordCount(), 7);
  const auto all = ReadAll(*f.reader);
  ASSERT_EQ(all.size(), 7U);
  EXPECT_EQ(all[4], "b2.1@ Sheet Sheet2 Row 2");  // record 5
  f.reader->GotoIndex(6);
  EXPECT_EQ(f.reader->PositionText(), " Sheet Sheet2 Row 3");
  // Record 7 is the last valid index; 8 throws, and the message carries both the index and the
  // total.
  f.reader->GotoIndex(7);
  try {
    f.reader->GotoIndex(8);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "Index out range. Index: 8, Total: 7");
  }
}

TEST(ExcelReader, AllSheetsStopsAtASheetWithAShorterFirstRow) {
  // The second sheet has one column against the first's two, so ALL mode stops after Sheet1's 4
  // data rows.
  Fixture f(Rows(4, "b", 1));
  f.reader->SetSheet("ALL");
  f.reader->SetHasHeader(true);
  f.reader->Open();
  EXPECT_EQ(ReadAll(*f.reader).size(), 4U);  // the first sheet's data rows only
}

TEST(ExcelReader, FileChecksBadFileNamesAndHeaderGuess) {
  TempDir dir;
  TExcelReader reader(std::make_unique<MemoryExcelObject>(
      std::vector<std::pair<std::string, MemoryExcelObject::Sheet>>{
          {"S", {{"Order ID", "Customer", "Amount"}}}}));
  EXPECT_THROW(reader.InitFile(dir.File("none.xls")), Error);
  testing::WriteFile(dir.File("empty.xls"), "");
  try {
    reader.InitFile(dir.File("empty.xls"));
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "The file is empty: " + dir.File("empty.xls"));
  }
  struct Case {
    const char* name;
    const char* bad;
  };
  // .xlsx and .xls map to a _bad.csv name; the other extensions, and .XLSX in upper case, map to
  // _bad.txt.
  const Case cases[] = {{"book.xlsx", "book_bad.csv"},
                        {"book.xls", "book_bad.csv"},
                        {"book.xlsb", "book_bad.txt"},
                        {"book.XLSX", "book_bad.txt"},
                        {"book.xlsm", "book_bad.txt"}};
  for (const Case& c : cases) {
    testing::WriteFile(dir.File(c.name), "x");
    reader.InitFile(dir.File(c.name));
    EXPECT_EQ(reader.BadFileName(), dir.File(c.bad));
  }
  // Open reads the last file set, book.xlsm, whose only sheet S holds one row of labels that the
  // header guess accepts.
  reader.Open();
  EXPECT_TRUE(reader.FirstRowLooksLikeHeader());
  EXPECT_EQ(reader.SourceText(), "From File: " + dir.File("book.xlsm") + " Sheet S");
}

TEST(AdaptiveExcelReader, ReadsRealWorkbooksNativelyAndFallsBackForNothingElse) {
  const std::string book = std::string(VELLUTAB_SHARED_DIR) + "/testdata/workbooks/RkNumber.xls";
  if (!std::filesystem::exists(book)) GTEST_SKIP() << "no shared test workbooks";
  TempDir home;
  testing::ScopedEnv config("XDG_CONFIG_HOME", home.path());
  TAdaptiveExcelReader reader;
  reader.InitFile(book);
  reader.SetSheet("");
  reader.SetHasHeader(false);
  reader.Open();
  EXPECT_GT(reader.RecordCount(), 0);
  EXPECT_GT(reader.FieldCount(), 0);
  reader.GotoIndex(1);
  EXPECT_FALSE(reader.SheetNames().empty());

  // A file that is no workbook fails with the native reader's message, not the missing provider's.
  testing::WriteFile(home.File("bad.xls"), "not a workbook");
  TAdaptiveExcelReader broken;
  broken.InitFile(home.File("bad.xls"));
  try {
    broken.Open();
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()).find("OLE DB"), std::string::npos) << error.what();
  }
}

// Every record of every reading mode, as "value|value|...@position" lines.
std::vector<std::string> Records(const std::string& book, const std::string& sheet, bool header) {
  TAdaptiveExcelReader reader;
  reader.InitFile(book);
  reader.SetSheet(sheet);
  reader.SetHasHeader(header);
  reader.Open();
  std::vector<std::string> records;
  // With no records there is no record 1 to go to, so the walk is skipped.
  if (reader.RecordCount() == 0) return records;
  reader.GotoIndex(1);
  while (reader.HasNext()) {
    std::string line;
    for (int i = 0; i < reader.FieldCount(); ++i)
      line += reader.Value(i) + "|";
    records.push_back(line + "@" + reader.PositionText());
    reader.Next();
  }
  return records;
}

TEST(AdaptiveExcelReader, BinaryAndXmlTwinsGiveTheSameRecordsInEveryMode) {
  const std::string folder = std::string(VELLUTAB_SHARED_DIR) + "/testdata/workbooks/";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no shared test workbooks";
  TempDir home;
  testing::ScopedEnv config("XDG_CONFIG_HOME", home.path());
  // Each workbook exists both as .xls and as .xlsx. Every mode (first sheet or ALL, with or
  // without a header) must give identical lines for both, position text included.
  for (const char* name : {"RkNumber", "ErrorTypes", "1904_1900", "merge_cells"}) {
    for (const auto& [sheet, header] :
         {std::pair<std::string, bool>{"", false}, {"", true}, {"ALL", true}, {"all", false}}) {
      SCOPED_TRACE(std::string(name) + " sheet '" + sheet + "' header " + (header ? "1" : "0"));
      const auto xls = Records(folder + name + ".xls", sheet, header);
      EXPECT_FALSE(xls.empty());
      EXPECT_EQ(Records(folder + name + ".xlsx", sheet, header), xls);
    }
  }
}

TEST(AdaptiveExcelReader, ValuesGoFirstOnTheProgramsOwnFacts) {
  const TOfficeArchitecture facts = ReadExcelArchitecture();
  EXPECT_EQ(facts.ProgramArch, facts.AppArch);
  EXPECT_TRUE(facts.ProgramVersion.starts_with("v")) << facts.ProgramVersion;
  EXPECT_TRUE(UseAdoFirst(facts));
  // The braced cases fill TOfficeArchitecture's members in declaration order; only the middle case
  // is expected to put ADO first.
  EXPECT_FALSE(UseAdoFirst({"x64", "x64", "x86", ""}));
  EXPECT_TRUE(UseAdoFirst({"x86", "x64", "x64", "v16.0.1 build 2"}));
  EXPECT_FALSE(UseAdoFirst({"x64", "x86", "x64", "v16.0.1 build 2"}));
}

}  // namespace
}  // namespace vellutab
