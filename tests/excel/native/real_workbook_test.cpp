/*
 * Loads workbook files from a shared test folder and checks that the text shown for chosen cells,
 * the sheet names and a row count match fixed expected values. Each case builds its own object,
 * loads the file, finds the sheet by name, selects it and reads one cell's display text. A missing
 * folder skips the whole test, and a missing single file skips only its cases.
 */
#include <string>

#include <gtest/gtest.h>

#include "excel/native/native_excel_object.h"
#include "platform/files.h"

namespace vellutab {
namespace {

// Built once and shared by every test; the dereference assumes the built-in "en-US" locale is
// present.
const LocaleSettings& Us() {
  static const LocaleSettings locale = *BuiltInLocale("en-US");
  return locale;
}

// Ends in a slash, so a bare file name can be appended to form a path.
const std::string kFolder = std::string(VELLUTAB_SHARED_DIR) + "/testdata/workbooks/";

// One expected cell: the file name inside kFolder, the sheet by name, the row and column as passed
// to CellDisplayText, and the text expected there.
struct CellCase {
  const char* file;
  const char* sheet;
  int row;
  int col;
  const char* display;
};

TEST(RealWorkbooks, ShowTheCellsExcelShows) {
  if (!files::DirectoryExists(kFolder)) GTEST_SKIP() << "no test workbooks";
  // The cases span .xls, biff5 .xls, .xlsx and .xlsm files, so the same kinds of value are checked
  // across formats.
  const CellCase cases[] = {
      {"1904_1900.xls", "Sheet1", 1, 2, "1899-12-31"},
      {"1904_1900.xls", "Sheet1", 5, 2, "1930-06-02"},
      {"1904_1904.xls", "Sheet1", 1, 2, "1904-01-02"},
      {"1904_1904.xls", "Sheet1", 5, 2, "1934-06-03"},
      {"ErrorTypes.xls", "RawErrors", 2, 1, "#NULL!"},
      {"ErrorTypes.xls", "RawErrors", 3, 1, "#DIV/0!"},
      {"ErrorTypes.xls", "RawErrors", 8, 1, "#N/A"},
      {"ErrorTypes.xls", "RawErrors", 2, 8, "TRUE"},
      {"biff5_ErrorTypes.xls", "RawErrors", 6, 1, "#NAME?"},
      {"RkNumber.xls", "RkNumber", 2, 3, "10000000"},
      {"RkNumber.xls", "RkNumber", 4, 3, "0.01"},
      {"RkNumber.xls", "RkNumber", 5, 3, "12004.55"},
      {"biff5_RkNumber.xls", "RkNumber", 3, 3, "1200455"},
      {"number_format.xls", "Implied", 5, 2, "12,346"},
      {"number_format.xls", "Implied", 8, 2, "1234567.89%"},
      {"number_format.xls", "Implied", 9, 2, "1.23E+04"},
      {"biff5_number_format.xls", "Implied", 4, 2, "12345.68"},
      {"rich_text_stress.xls", "Sheet1", 1, 2, "this text is normal, sure enough"},
      {"sheet_visibility.xls", "VeryHidden", 2, 1, "86"},
      {"1904_1904.xlsx", "Sheet1", 1, 2, "1904-01-02"},
      {"ErrorTypes.xlsx", "RawErrors", 3, 1, "#DIV/0!"},
      {"number_format.xlsm", "Implied", 9, 2, "1.23E+04"},
      {"number_format_entities.xlsx", "Sheet1", 1, 1, "12345.679 <"},
      {"number_format_entities.xlsx", "Sheet1", 2, 1, "12345.679 \""},
      {"sheet_visibility.xlsx", "VeryHidden", 2, 1, "86"},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.row) + "," + std::to_string(c.col));
    const std::string path = kFolder + c.file;
    // An absent file is skipped without failing, so the test passes with any subset of the files
    // on disk.
    if (!files::FileExists(path)) continue;
    // A fresh object for each case, so nothing loaded for one case carries over to the next.
    TNativeExcelObject book(Us());
    book.Load(path);
    const int sheet = book.IndexOfSheet(c.sheet);
    // A negative index means the sheet name was not found; ASSERT ends the whole test at the first
    // such case.
    ASSERT_GE(sheet, 0);
    book.SelectSheet(sheet);
    EXPECT_EQ(book.CellDisplayText(c.row, c.col), c.display);
  }
}

TEST(RealWorkbooks, ListSheetsWithRowCounts) {
  const std::string path = kFolder + "sheet_visibility.xls";
  if (!files::FileExists(path)) GTEST_SKIP() << "no test workbook";
  TNativeExcelObject book(Us());
  book.Load(path);
  // Hidden and very hidden sheets are listed too, in the order the file holds them.
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"Visible", "Hidden", "VeryHidden"}));
  EXPECT_EQ(book.TotalRowCount(), 6);
  // Index 2 is "VeryHidden" in the list checked above.
  book.SelectSheet(2);
  EXPECT_EQ(book.CurrentHeader().size(), 10u);
}

}  // namespace
}  // namespace vellutab
