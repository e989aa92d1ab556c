/*
 * Checks that the Excel readers give the same sheets and cell texts for one workbook whether it is
 * stored as .xls, .xlsx/.xlsm or .xlsb. Dump flattens a loaded workbook into lines, and the first
 * two tests compare those lines between twin files. The third test compares the display reader and
 * the values reader cell by cell in a single file. Each test passes over files that are absent and
 * marks itself skipped only when none could be compared.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "excel/native/native_excel_object.h"
#include "excel/native/values_excel_object.h"
#include "platform/files.h"

namespace vellutab {
namespace {

// The en-US locale is copied out of BuiltInLocale once, on the first call, and every later reader
// shares that copy.
const LocaleSettings& Us() {
  static const LocaleSettings locale = *BuiltInLocale("en-US");
  return locale;
}

// VELLUTAB_SHARED_DIR must be defined at build time, and every workbook name below is appended to
// this folder.
const std::string kFolder = std::string(VELLUTAB_SHARED_DIR) + "/testdata/workbooks/";

// Every sheet as its name followed by its rows of display texts (or, through the values reader,
// value texts), as the Excel reader sees them.
template <typename Book = TNativeExcelObject>
std::vector<std::string> Dump(const std::string& path) {
  Book book(Us());
  book.Load(path);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < book.SheetNames().size(); ++i) {
    book.SelectSheet(static_cast<int>(i));
    lines.push_back("sheet " + book.CurrentSheetName());
    // The column count comes from the header's width, so a cell beyond it in any row is never
    // read.
    const auto columns = static_cast<std::int32_t>(book.CurrentHeader().size());
    // Rows and columns are 1-based up to and including the counts. Each cell ends with "|", so
    // empty cells keep their places; "a", "" and "b" give "a||b|".
    for (std::int32_t row = 1; row <= book.CurrentRowCount(); ++row) {
      std::string line;
      for (std::int32_t col = 1; col <= columns; ++col)
        line += book.CellDisplayText(row, col) + "|";
      lines.push_back(line);
    }
  }
  return lines;
}

TEST(RealXmlWorkbooks, ShowTheSameTextsAsTheirBinaryTwins) {
  const char* const pairs[][2] = {
      {"1904_1900.xls", "1904_1900.xlsx"},
      {"1904_1904.xls", "1904_1904.xlsx"},
      {"ErrorTypes.xls", "ErrorTypes.xlsx"},
      {"RkNumber.xls", "RkNumber.xlsx"},
      {"merge_cells.xls", "merge_cells.xlsx"},
      {"number_format.xls", "number_format.xlsm"},
      {"rich_text_stress.xls", "rich_text_stress.xlsx"},
      {"sheet_visibility.xls", "sheet_visibility.xlsx"},
  };
  int compared = 0;
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[1]);
    // A pair is compared only when both files exist, so a partial test-data folder still runs the
    // rest.
    if (!files::FileExists(kFolder + pair[0]) || !files::FileExists(kFolder + pair[1])) continue;
    const std::vector<std::string> binary = Dump(kFolder + pair[0]);
    const std::vector<std::string> xml = Dump(kFolder + pair[1]);
    // More than one line means at least one sheet line plus another line, which guards against two
    // empty dumps matching.
    EXPECT_GT(xml.size(), 1u);
    EXPECT_EQ(xml, binary);
    ++compared;
  }
  // The skip covers only the case where no pair was found; a single found pair makes the result a
  // real pass or fail.
  if (compared == 0) GTEST_SKIP() << "no test workbooks";
}

// The binary workbooks read through both readers, each against its twin of another format.
TEST(RealBinaryWorkbooks, ShowAndGiveWhatTheirTwinsDo) {
  const char* const twins[][2] = {
      {"1904_1900.xlsb", "1904_1900.xlsx"},
      {"1904_1904.xlsb", "1904_1904.xlsx"},
      {"ErrorTypes.xlsb", "ErrorTypes.xlsx"},
      {"RkNumber.xlsb", "RkNumber.xlsx"},
      {"number_format.xlsb", "number_format.xlsm"},
      {"rich_text_stress.xlsb", "rich_text_stress.xlsx"},
  };
  int compared = 0;
  for (const auto& twin : twins) {
    SCOPED_TRACE(twin[0]);
    if (!files::FileExists(kFolder + twin[0]) || !files::FileExists(kFolder + twin[1])) continue;
    const std::vector<std::string> display = Dump(kFolder + twin[0]);
    EXPECT_GT(display.size(), 1u);
    EXPECT_EQ(display, Dump(kFolder + twin[1]));
    // The values reader must also agree between twins, which covers the raw values that number
    // formats hide from the display texts.
    EXPECT_EQ(Dump<TValuesExcelObject>(kFolder + twin[0]),
              Dump<TValuesExcelObject>(kFolder + twin[1]));
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no test workbooks";
}

// Texts and booleans are the same in both readers (booleans in their own letter case); numbers
// differ only where a number format shows them otherwise.
TEST(RealWorkbooks, BothReadersAgreeOnTextsAndBooleans) {
  int compared = 0;
  // The files are checked one at a time, with no twin, so the .xls, .xlsx and .xlsb forms are each
  // covered where present.
  for (const char* name : {"ErrorTypes.xls", "ErrorTypes.xlsx", "ErrorTypes.xlsb",
                           "rich_text_stress.xls", "rich_text_stress.xlsb", "number_format.xlsb"}) {
    SCOPED_TRACE(name);
    if (!files::FileExists(kFolder + name)) continue;
    TNativeExcelObject display(Us());
    TValuesExcelObject values(Us());
    display.Load(kFolder + name);
    values.Load(kFolder + name);
    // ASSERT stops this test at once, because the sheet loop below indexes both readers by the
    // display reader's sheet count.
    ASSERT_EQ(values.SheetNames(), display.SheetNames());
    for (std::size_t i = 0; i < display.SheetNames().size(); ++i) {
      display.SelectSheet(static_cast<int>(i));
      values.SelectSheet(static_cast<int>(i));
      const auto columns = static_cast<std::int32_t>(display.CurrentHeader().size());
      for (std::int32_t row = 1; row <= display.CurrentRowCount(); ++row) {
        for (std::int32_t col = 1; col <= columns; ++col) {
          const TCellVariant value = values.CellVariant(row, col);
          const std::string shown = display.CellDisplayText(row, col);
          // Only text and boolean cells are checked; numbers and other variants are passed over,
          // since a number format can change their display.
          if (std::holds_alternative<std::string>(value)) {
            EXPECT_EQ(std::get<std::string>(value), shown) << row << "," << col;
          } else if (const bool* flag = std::get_if<bool>(&value)) {
            EXPECT_EQ(shown, *flag ? "TRUE" : "FALSE") << row << "," << col;
            // CellText writes booleans as "True" and "False", unlike the all-caps display text
            // checked just above.
            EXPECT_EQ(values.CellText(row, col), *flag ? "True" : "False");
          }
        }
      }
    }
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no test workbooks";
}

}  // namespace
}  // namespace vellutab
