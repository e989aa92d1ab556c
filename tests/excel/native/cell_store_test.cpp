/*
 * Checks the sheet cell storage and the views built on it. CompactNumber must choose the smallest
 * code that still gives the value back. TCellStore must keep cells in row-then-column order,
 * replace a cell set twice, drop cells past its limits, find cells in any lookup order and track
 * the bounds of non-blank cells. TNativeSheet must turn stored cells into a used range, texts and
 * variants, and the error helpers must map BIFF bytes and texts to TCellError. One test drives the
 * store at random against a std::map keyed by (row, column).
 */
#include "excel/native/cell_store.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "excel/native/workbook.h"

namespace vellutab {
namespace {

// Each case gives the input, the code CompactNumber must pick and what Value() returns. Whole
// numbers take the narrowest integer code (5 is Int8, 200 Int16, 70000 Int32), values with two or
// four places take the scaled codes, and anything else, 0 included, stays Float64. Values a hair
// away from a short number are snapped to it, so 2.9999999999999996 comes back as 3.
TEST(CompactNumber, PicksTheSmallestExactCode) {
  struct Case {
    double value;
    std::uint8_t code;
    double read_back;
  };
  // The scaled limit shows in 214748.3647 and 214748.3648: the first is 2147483647 ten-thousandths
  // and keeps kTenThousandths, the second is one more and falls back to kFloat64. In the same way
  // -2147483646 keeps kInt32 and -2147483647 does not.
  const Case cases[] = {
      {0, cellcode::kFloat64, 0},
      {1e-9, cellcode::kFloat64, 1e-9},
      {-0.5, cellcode::kFloat64, -0.5},
      {5, cellcode::kInt8, 5},
      {-128, cellcode::kInt8, -128},
      {200, cellcode::kInt16, 200},
      {-32768, cellcode::kInt16, -32768},
      {70000, cellcode::kInt32, 70000},
      {2147483647, cellcode::kInt32, 2147483647},
      {-2147483646, cellcode::kInt32, -2147483646},
      {-2147483647, cellcode::kFloat64, -2147483647},
      {3e9, cellcode::kFloat64, 3e9},
      {2.9999999999999996, cellcode::kInt8, 3},
      {12.5, cellcode::kHundredths, 12.5},
      {1234.5678, cellcode::kTenThousandths, 1234.5678},
      {-12.5, cellcode::kHundredths, -12.5},
      {0.0001, cellcode::kTenThousandths, 0.0001},
      {3.0000000000009, cellcode::kHundredths, 3},
      {1000000000.25, cellcode::kFloat64, 1000000000.25},
      {214748.3647, cellcode::kTenThousandths, 214748.3647},
      {214748.3648, cellcode::kFloat64, 214748.3648},
      {0.1 + 0.2 + 1, cellcode::kHundredths, 1.3},
      {1.123456789, cellcode::kFloat64, 1.123456789},
      {1.0000000000001, cellcode::kInt8, 1},
      {3.14159265358979, cellcode::kFloat64, 3.14159265359},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const TCompactNumber compact = CompactNumber(c.value);
    EXPECT_EQ(compact.Code, c.code);
    EXPECT_DOUBLE_EQ(compact.Value(), c.read_back);
  }
}

// Setters take (column, row, format, value) and Find takes (column, row). Of the nine calls below,
// one replaces an earlier cell and two lie one past kMaxColumn or kMaxRow and are not stored,
// leaving six.
TEST(CellStore, KeepsCellsInOrderAndReplacesDuplicates) {
  TCellStore store;
  store.SetNumber(5, 300, 1, 1.5);
  store.SetNumber(2, 300, std::nullopt, 2);
  store.SetString(3, 300, 0, 70000);
  store.SetBoolean(0, 2, 0, true);
  store.SetFormulaString(1, 2, 0, "abc");
  store.SetError(2, 2, 0, TCellError::NA);
  store.SetNumber(2, 300, 0, 7);  // replaces
  store.SetBlank(TCellStore::kMaxColumn + 1, 0, 0);
  store.SetBlank(0, TCellStore::kMaxRow + 1, 0);
  EXPECT_EQ(store.CellCount(), 6u);

  std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
  // ForEach goes through rows in ascending order and columns in ascending order inside a row,
  // whatever order the cells came in; row 300 was filled as columns 5, 2, 3.
  store.ForEach([&](const TCell& cell) { order.emplace_back(cell.Row, cell.Column); });
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{{2, 0},   {2, 1},   {2, 2},
                                                                      {300, 2}, {300, 3}, {300, 5}};
  EXPECT_EQ(order, expected);

  EXPECT_EQ(store.Find(2, 300)->Number, 7);
  EXPECT_EQ(store.Find(3, 300)->StringIndex, 70000u);
  EXPECT_EQ(store.Find(1, 2)->Text, "abc");
  EXPECT_EQ(store.Find(2, 2)->Error, TCellError::NA);
  // A free column in a used row, an empty row just before a used one and a row far past every
  // stored one all give an empty optional.
  EXPECT_FALSE(store.Find(4, 300).has_value());
  EXPECT_FALSE(store.Find(0, 299).has_value());
  EXPECT_FALSE(store.Find(0, 100000).has_value());
  // Going backwards in a row after a lookup still finds the cell.
  EXPECT_EQ(store.Find(5, 300)->Number, 1.5);
  EXPECT_EQ(*store.Find(5, 300)->Format, 1u);
  EXPECT_FALSE(store.Find(2, 300)->Format.has_value() && *store.Find(2, 300)->Format != 0);
}

// Rows filled in turn, cells right to left and values replaced by ones of another size: rows
// then move inside the store's chunks and grow in the middle, and cells that were adjacent get
// neighbours put between them. Formats of every stored width. Compared with a plain map.
TEST(CellStore, InterleavedRowsAndOutOfOrderCellsMatchAMap) {
  TCellStore store;
  struct Expected {
    std::string text;
    std::optional<std::uint32_t> format;
  };
  std::map<std::pair<std::uint32_t, std::uint32_t>, Expected> expected;  // (row, col)
  // A fixed seed gives every run the same 20000 steps; next keeps the bits above the lowest eight
  // of a linear congruential step, modulo range.
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (int step = 0; step < 20000; ++step) {
    const std::uint32_t row = next(40) * 997;  // spread over many blocks
    // Mostly a few columns at the left, where neighbours are common.
    const std::uint32_t column = next(3) == 0 ? 200 - next(200) : next(8);
    const std::uint32_t format_kind = next(3);
    const std::optional<std::uint32_t> format =
        format_kind == 0 ? std::nullopt : std::optional<std::uint32_t>(next(2) * 300 + column);
    // Text length is 1 in two steps of three, else 0 to 299 copies of one letter, so empty and
    // long texts both occur.
    const std::string text(next(3) == 0 ? next(300) : 1, static_cast<char>('a' + next(26)));
    if (next(2) == 0) {
      store.SetFormulaString(column, row, format, text);
      expected[{row, column}] = {text, format};
    } else {
      store.SetNumber(column, row, format, 70000.0 + column);
      expected[{row, column}] = {std::to_string(70000 + column), format};
    }
  }
  EXPECT_EQ(store.CellCount(), expected.size());
  const auto text_of = [](const TCell& cell) {
    return cell.Kind == TCellKind::FormulaString ? std::string(cell.Text)
                                                 : std::to_string(static_cast<int>(cell.Number));
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
  store.ForEach([&](const TCell& cell) {
    order.emplace_back(cell.Row, cell.Column);
    // operator[] would add an empty entry for a cell the map lacks, and the text check then fails
    // on it.
    const Expected& want = expected[{cell.Row, cell.Column}];
    EXPECT_EQ(text_of(cell), want.text);
    EXPECT_EQ(cell.Format, want.format);
  });
  ASSERT_EQ(order.size(), expected.size());
  // std::map iterates its (row, column) keys in ascending order, the order ForEach must produce.
  auto it = expected.begin();
  for (std::size_t i = 0; i < order.size(); ++i, ++it)
    EXPECT_EQ(order[i], it->first);
  // Lookups left to right, then right to left, then of columns without a cell.
  const auto check = [&](const std::pair<std::uint32_t, std::uint32_t>& at, const Expected& want) {
    const auto cell = store.Find(at.second, at.first);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->Column, at.second);
    EXPECT_EQ(text_of(*cell), want.text);
    EXPECT_EQ(cell->Format, want.format);
  };
  for (const auto& [at, want] : expected)
    check(at, want);
  for (auto back = expected.rbegin(); back != expected.rend(); ++back)
    check(back->first, back->second);
  // Row 997 is 1 × 997; columns up to 201 reach past 200, the highest column ever set.
  for (std::uint32_t column = 0; column <= 201; ++column) {
    if (expected.count({997, column}) == 0) {
      EXPECT_FALSE(store.Find(column, 997).has_value());
    }
  }
}

// The bounds are kept up as cells arrive; replacing a cell (here the one that set two edges by a
// blank) must still give the range of what is left.
TEST(CellStore, NonBlankBoundsFollowStoredAndReplacedCells) {
  TCellStore store;
  std::uint32_t first_column = 0, first_row = 0, last_column = 0, last_row = 0;
  // Gives first column,first row:last column,last row, or an empty string when NonBlankBounds
  // returns false.
  const auto bounds = [&] {
    if (!store.NonBlankBounds(first_column, first_row, last_column, last_row)) return std::string();
    return std::to_string(first_column) + "," + std::to_string(first_row) + ":" +
           std::to_string(last_column) + "," + std::to_string(last_row);
  };
  EXPECT_EQ(bounds(), "");
  store.SetBlank(5, 5, std::nullopt);
  EXPECT_EQ(bounds(), "");
  store.SetNumber(3, 10, std::nullopt, 1);
  store.SetString(7, 2, std::nullopt, 0);
  store.SetBlank(9, 20, std::nullopt);
  // The number at column 3 row 10 and the string at column 7 row 2 give columns 3 to 7 and rows 2
  // to 10; the blank at 9,20 is left out.
  EXPECT_EQ(bounds(), "3,2:7,10");
  store.SetNumber(1, 10, std::nullopt, 2);  // left of the row's last cell
  EXPECT_EQ(bounds(), "1,2:7,10");
  store.SetBlank(7, 2, std::nullopt);  // replaces the string
  // Only the numbers at columns 1 and 3 of row 10 stay non-blank, so the first row and the last
  // column both move.
  EXPECT_EQ(bounds(), "1,10:3,10");
  store.Clear();
  EXPECT_EQ(bounds(), "");
}

// CalcDimensions is called after each change before the range is read; with only a blank cell
// stored, LastRow and LastCol are -1.
TEST(NativeSheet, UsedRangeIgnoresBlankCells) {
  const LocaleSettings locale = *BuiltInLocale("en-US");
  TNativeWorkbook book(locale);
  TNativeSheet& sheet = book.AddSheet("S");
  sheet.Cells().SetBlank(9, 20, 0);
  sheet.CalcDimensions();
  EXPECT_EQ(sheet.LastRow(), -1);
  EXPECT_EQ(sheet.LastCol(), -1);
  sheet.Cells().SetNumber(2, 4, 0, 1);
  sheet.Cells().SetNumber(3, 6, 0, 1);
  sheet.CalcDimensions();
  EXPECT_EQ(sheet.FirstRow(), 4);
  EXPECT_EQ(sheet.LastRow(), 6);
  EXPECT_EQ(sheet.FirstCol(), 2);
  EXPECT_EQ(sheet.LastCol(), 3);
}

// Two cell formats are added, for ids 0 and 14, and cells refer to them by position; column 1 uses
// the second, so its display text is a de-DE date while its plain text stays the number. Numbers
// take the decimal comma, booleans and errors keep their English text, errors and strings come
// back as std::string variants, and the blank column 5 and the never-set column 7 both give empty
// texts and an int32 zero.
TEST(NativeSheet, CellValuesByKind) {
  const LocaleSettings locale = *BuiltInLocale("de-DE");
  TNativeWorkbook book(locale);
  book.AddCellFormat(0);
  book.AddCellFormat(14);
  const std::uint32_t hello = book.AddSharedString("hello");
  TNativeSheet& sheet = book.AddSheet("S");
  TCellStore& cells = sheet.Cells();
  cells.SetNumber(0, 0, 0, 1234.5);
  cells.SetNumber(1, 0, 1, 43855);
  cells.SetBoolean(2, 0, 0, false);
  cells.SetError(3, 0, 0, TCellError::DivZero);
  cells.SetString(4, 0, 0, hello);
  cells.SetBlank(5, 0, 0);
  cells.SetFormulaNumber(6, 0, std::nullopt, 0.5);
  struct Case {
    std::uint32_t col;
    const char* plain;
    const char* display;
    TCellVariant variant;
  };
  const Case cases[] = {
      {0, "1234,5", "1234,5", 1234.5},
      {1, "43855", "25.01.2020", 43855.0},
      {2, "FALSE", "FALSE", false},
      {3, "#DIV/0!", "#DIV/0!", std::string("#DIV/0!")},
      {4, "hello", "hello", std::string("hello")},
      {5, "", "", std::int32_t{0}},
      {6, "0,5", "0,5", 0.5},
      {7, "", "", std::int32_t{0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    EXPECT_EQ(sheet.CellPlainText(c.col, 0), c.plain);
    EXPECT_EQ(sheet.CellDisplayText(c.col, 0), c.display);
    EXPECT_EQ(sheet.CellVariant(c.col, 0), c.variant);
  }
}

// Byte 0x2A maps to #N/A and 0x00 to #NULL!, an unknown byte such as 0x99 gives _ERROR_ERROR_, and
// an unknown error text gives an empty optional.
TEST(CellErrors, MapBiffBytesAndTexts) {
  EXPECT_STREQ(CellErrorText(CellErrorFromBiff(0x2A)), "#N/A");
  EXPECT_STREQ(CellErrorText(CellErrorFromBiff(0x00)), "#NULL!");
  EXPECT_STREQ(CellErrorText(CellErrorFromBiff(0x99)), "_ERROR_ERROR_");
  EXPECT_EQ(CellErrorFromText("#NAME?"), TCellError::Name);
  EXPECT_FALSE(CellErrorFromText("#WTF").has_value());
}

}  // namespace
}  // namespace vellutab
