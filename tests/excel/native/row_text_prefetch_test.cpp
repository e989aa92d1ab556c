#include "excel/native/row_text_prefetch.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "excel/native/value_text.h"

namespace vellutab {
namespace {

const LocaleSettings& Us() {
  static const LocaleSettings locale = *BuiltInLocale("en-US");
  return locale;
}

// A sheet of 40 rows and 6 columns holding every kind of cell, with absent cells, absent rows,
// a cell past the columns read, and a date column whose format is one of the workbook's own.
struct Book {
  Book() : book(Us()), sheet(book.AddSheet("Data")) {
    book.AddCellFormat(0);
    book.AddCellFormat(14);   // a built-in date
    book.AddCellFormat(165);  // the workbook's own date format
    book.NumberFormats().SetFormat(165, "yyyy\\-mm\\-dd");
    const std::uint32_t text = book.AddSharedString("text");
    TCellStore& cells = sheet.Cells();
    for (std::uint32_t row = 0; row < 40; ++row) {
      if (row % 9 == 4) continue;  // rows without cells
      cells.SetNumber(0, row, std::nullopt, row * 1.25);
      if (row % 3 != 0) cells.SetString(1, row, std::nullopt, text);
      cells.SetNumber(2, row, 2, 43831 + row + (row % 2) * 0.75);
      cells.SetNumber(3, row, 1, 40000 + row);
      if (row % 4 == 0) cells.SetBoolean(4, row, std::nullopt, row % 8 == 0);
      if (row % 4 == 1) cells.SetError(4, row, std::nullopt, TCellError::NA);
      if (row % 4 == 2)
        cells.SetFormulaString(4, row, std::nullopt, "formula " + std::to_string(row));
      if (row % 5 == 0) cells.SetBlank(5, row, 1);
      cells.SetNumber(7, row, std::nullopt, 7);  // right of the columns read
    }
    sheet.CalcDimensions();
  }

  // The text a reader without the prefetch gets.
  std::string Direct(std::uint32_t row, std::uint32_t column) const {
    const auto cell = sheet.Cells().Find(column, row);
    std::string buffer;
    return cell ? std::string(CellValueText(book, book.NumberFormats(), *cell, buffer)) : "";
  }

  TNativeWorkbook book;
  TNativeSheet& sheet;
};

// Reads rows `first` to `last` in order, slowly enough for the thread to keep ahead, and
// checks every text it is given against a direct read; returns the rows it was given.
int ReadSlowly(TRowTextPrefetch& prefetch, const Book& book, std::uint32_t first,
               std::uint32_t last) {
  int served = 0;
  for (std::uint32_t row = first; row <= last; ++row) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (std::uint32_t column = 0; column < 6; ++column) {
      const auto text = prefetch.Text(row, column);
      if (!text) continue;
      served += column == 0 ? 1 : 0;
      EXPECT_EQ(*text, book.Direct(row, column)) << row << "," << column;
    }
  }
  return served;
}

TEST(RowTextPrefetch, GivesTheTextsOfADirectReadAcrossBatches) {
  const Book book;
  for (const std::uint32_t batch_rows : {1u, 3u, 7u, 100u}) {
    SCOPED_TRACE(batch_rows);
    // A reader is never made to wait: a busy machine may leave a pass without a row given.
    int served = 0;
    for (int pass = 0; pass < 20 && served == 0; ++pass) {
      TRowTextPrefetch prefetch(book.book, book.sheet, 2, 37, 6, batch_rows);
      served = ReadSlowly(prefetch, book, 2, 37);
    }
    EXPECT_GT(served, 0);
  }
  // The dates read through the workbook's own format as dates, not numbers.
  EXPECT_EQ(book.Direct(3, 2), "1/4/2020 6:00:00 PM");
}

TEST(RowTextPrefetch, LeavesToTheCallerWhatItDoesNotHold) {
  const Book book;
  TRowTextPrefetch prefetch(book.book, book.sheet, 2, 37, 6, 1);
  EXPECT_FALSE(prefetch.Text(1, 0));   // before the range
  EXPECT_FALSE(prefetch.Text(5, 6));   // right of it
  EXPECT_FALSE(prefetch.Text(38, 0));  // past it
  // A row before the one just given (batches of one row) is the caller's to read.
  std::uint32_t given = 0;
  for (std::uint32_t row = 3; row <= 37 && given == 0; ++row) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (prefetch.Text(row, 0)) given = row;
  }
  ASSERT_NE(given, 0u);
  EXPECT_FALSE(prefetch.Text(given - 1, 0));
}

TEST(RowTextPrefetch, StopsWhileItsThreadWaitsForRoom) {
  const Book book;
  // Its batches are never read: the thread waits with the ready batches full until destroyed.
  const TRowTextPrefetch prefetch(book.book, book.sheet, 0, 39, 6, 1);
}

}  // namespace
}  // namespace vellutab
