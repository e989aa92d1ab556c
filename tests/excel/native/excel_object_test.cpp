/*
 * Tests the sheet index that TExcelObject::Load builds through its virtual reads, using a fake
 * that serves sheets from memory. Load opens the workbook once, records names, row counts and
 * headers per sheet, and leaves sheets without rows out of the name list. The tests also cover
 * case-insensitive sheet lookup, the row total, moving between sheets, reloading and the guess
 * whether the first row is a header.
 */
#include "excel/native/excel_object.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vellutab {
namespace {

// A workbook given as sheet names with their rows of texts.
class FakeExcelObject : public TExcelObject {
 public:
  using Rows = std::vector<std::vector<std::string>>;
  explicit FakeExcelObject(std::vector<std::pair<std::string, Rows>> sheets)
      : sheets_(std::move(sheets)) {}

  void OpenWorkbook() override { ++opened; }
  // Looks the sheet up by name in RowCounts, so Load must already hold that sheet's name and row
  // count; at() throws for a name it lacks.
  bool IsEmptySheet(int sheet) override {
    return RowCounts().at(SheetNames()[static_cast<std::size_t>(sheet)]) == 0;
  }
  void ReadSheetNames() override {
    for (const auto& [name, rows] : sheets_)
      MutableSheetNames().push_back(name);
  }
  std::int32_t ReadRowCount(int sheet) override {
    return static_cast<std::int32_t>(sheets_[static_cast<std::size_t>(sheet)].second.size());
  }
  std::vector<std::string> ReadHeader(int sheet) override {
    const Rows& rows = sheets_[static_cast<std::size_t>(sheet)].second;
    return rows.empty() ? std::vector<std::string>{} : rows[0];
  }
  void SelectSheet(int sheet) override { SetCurrentSheet(sheet); }
  void OpenSheet() override {}
  void CloseSheet() override {}
  // These tests read no cells, so the cell reads return empty values.
  TCellVariant CellVariant(std::int32_t, std::int32_t) override { return std::int32_t{0}; }
  std::string CellText(std::int32_t, std::int32_t) override { return {}; }
  std::string CellDisplayText(std::int32_t, std::int32_t) override { return {}; }

  int opened = 0;

 private:
  std::vector<std::pair<std::string, Rows>> sheets_;
};

// TotalRowCount adds every sheet, 3 + 0 + 2 = 5, and IndexOfSheet ignores case and counts
// positions in the list without Blank, so Third is 1.
TEST(ExcelObject, LoadBuildsTheSheetIndexAndDropsEmptySheets) {
  FakeExcelObject book({{"First", {{"Order ID", "Customer"}, {"1", "x"}, {"2", "y"}}},
                        {"Blank", {}},
                        {"Third", {{"a", "b"}, {"c", "d"}}}});
  book.Load("book.xls");
  EXPECT_EQ(book.opened, 1);
  EXPECT_EQ(book.FileName(), "book.xls");
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"First", "Third"}));
  EXPECT_EQ(book.RowCounts().at("Blank"), 0);  // dropped from the list, kept in the dictionary
  EXPECT_TRUE(book.HeaderTexts().contains("Blank"));
  EXPECT_EQ(book.TotalRowCount(), 5);
  EXPECT_EQ(book.IndexOfSheet("third"), 1);
  EXPECT_EQ(book.IndexOfSheet("Blank"), -1);

  book.SelectSheet(0);
  EXPECT_EQ(book.CurrentSheetName(), "First");
  EXPECT_EQ(book.CurrentRowCount(), 3);
  EXPECT_TRUE(book.FirstRowLooksLikeHeader());
  book.SelectNextSheet();
  EXPECT_EQ(book.CurrentSheetName(), "Third");
  EXPECT_EQ(book.CurrentHeader(), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(book.FirstRowLooksLikeHeader());

  // Loading again starts from scratch.
  book.Load("other.xls");
  // Reloading replaces rather than appends: still 2 names and 5 rows, not 4 and 10.
  EXPECT_EQ(book.SheetNames().size(), 2u);
  EXPECT_EQ(book.TotalRowCount(), 5);
}

// A row counts as a header when an upper-cased text ends the right way, as Order ID, customer name
// and Ship date do; identity holds ID only at its start, and single letters or no texts at all are
// not a header.
TEST(ExcelObject, HeaderGuessLooksAtUpperCasedEndings) {
  const struct {
    std::vector<std::string> header;
    bool expected;
  } cases[] = {
      {{"Order ID", "Customer", "Amount"}, true},
      {{"customer name"}, true},
      {{"Ship date"}, true},
      {{"identity"}, false},
      {{"a", "b"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    FakeExcelObject book({{"S", {c.header}}});
    book.Load("x.xls");
    book.SelectSheet(0);
    EXPECT_EQ(book.FirstRowLooksLikeHeader(), c.expected) << ::testing::PrintToString(c.header);
  }
}

}  // namespace
}  // namespace vellutab
