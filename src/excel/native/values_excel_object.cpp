/*
 * Serves the selected sheet's cells as values: numbers under a date or time format become
 * date-times, and every other cell gives its value text through CellValueText. Text reads go
 * through CellDisplayTextView, which asks the running TRowTextPrefetch first and otherwise looks
 * the cell up in the sheet's store. Reads of column 1 feed FollowReading, which counts rows read
 * one after the other and can start the prefetch once that run reaches sixteen. OpenWorkbook and
 * SelectSheet call StartReadingAfresh before anything else. A prefetch that falls behind, or
 * cannot get a thread, is not started again until that reset.
 */
#include "excel/native/values_excel_object.h"

#include <algorithm>
#include <system_error>

#include "excel/native/value_text.h"
#include "log/log.h"
#include "platform/error.h"

namespace vellutab {
namespace {

// Added to serials of 1904-system workbooks before they become TCellDateTime, so both date systems
// give one count: a 1904-system serial of 100 becomes 1562.
constexpr std::uint32_t kDaysFrom1899To1904 = 1462;

// The prefetch starts after this many rows read one after the other, when at least
// kPrefetchMinRows rows remain and the sheet is at most kPrefetchMaxColumns wide; a batch holds
// about kPrefetchBatchCells cells.
constexpr int kRowsBeforePrefetch = 16;
constexpr std::int32_t kPrefetchMinRows = 1024;
constexpr std::int32_t kPrefetchMaxColumns = 1024;
constexpr std::int32_t kPrefetchBatchCells = 4096;

// The cell at 1-based (row, column) of the sheet; false when there is none. Inlined, as the
// display path's lookup is: it runs for every cell a load reads.
[[gnu::always_inline]] inline bool FindCell(const TNativeSheet* sheet, std::int32_t row,
                                            std::int32_t column, TCell& cell) {
  // Callers count from 1, while the store counts from 0 and takes the column first; zero or
  // negative indices would wrap to huge unsigned values, so they are refused here.
  if (sheet == nullptr || row < 1 || column < 1) return false;
  return sheet->Cells().Find(static_cast<std::uint32_t>(column - 1),
                             static_cast<std::uint32_t>(row - 1), cell);
}

// The value text of a stored cell, through the workbook's own number formats.
[[gnu::always_inline]] inline std::string_view ValueText(const TNativeWorkbook& book,
                                                         const TCell& cell, std::string& buffer) {
  return CellValueText(book, book.NumberFormats(), cell, buffer);
}

}  // namespace

TValuesExcelObject::TValuesExcelObject(const LocaleSettings& locale) : TNativeExcelObject(locale) {}

TValuesExcelObject::~TValuesExcelObject() = default;

std::string TValuesExcelObject::ConnectionString(const std::string& file_name) {
  const char* reader = TNativeWorkbook::FileKind(file_name) == TWorkbookFileKind::Package
                           ? "ZIP package"
                           : "BIFF workbook";
  return std::string("Provider=Vellutab values reader;Data Source=") + file_name +
         ";Extended Properties=\"" + reader + ";HDR=NO\"";
}

void TValuesExcelObject::OpenWorkbook() {
  // The workbook may be read again below: the prefetch's thread stops reading it first.
  StartReadingAfresh();
  GetLogger().Debug("ConnectionString: " + ConnectionString(FileName()));
  try {
    // Any std::exception from reading, Error included, is raised again as Error with the file name
    // appended.
    ReadWorkbookFile();
  } catch (const std::exception& e) {
    throw Error(std::string(e.what()) + ". Excel file: " + FileName());
  }
}

bool TValuesExcelObject::IsEmptySheet(int sheet) {
  const auto& names = SheetNames();
  // at() throws std::out_of_range for an index outside the listed names; a sheet missing from
  // RowCounts counts as having no rows.
  const auto rows = RowCounts().find(names.at(static_cast<std::size_t>(sheet)));
  const std::int32_t count = rows == RowCounts().end() ? 0 : rows->second;
  if (sheet == 0) return count <= 0;
  // With at most two rows, the sheet is empty when the first sheet's header has at least as many
  // texts as its own: 5 against 3 gives empty, 5 against 6 does not, and two sheets without
  // headers give 0 >= 0, empty.
  if (count > 2) return false;
  const auto& headers = HeaderTexts();
  const auto first = headers.find(names.front());
  const auto own = headers.find(names[static_cast<std::size_t>(sheet)]);
  const std::size_t first_size = first == headers.end() ? 0 : first->second.size();
  const std::size_t own_size = own == headers.end() ? 0 : own->second.size();
  return first_size >= own_size;
}

std::vector<std::string> TValuesExcelObject::ReadHeader(int sheet) {
  std::vector<std::string> header;
  const TNativeSheet* target = ListedSheet(sheet);
  if (target == nullptr) return header;
  TCell cell;
  std::string buffer;
  // A sheet without non-blank cells has LastCol -1, giving an empty header; absent cells in row 1
  // give empty texts, so positions still match columns.
  for (std::int32_t col = 0; col <= target->LastCol(); ++col) {
    header.emplace_back(FindCell(target, 1, col + 1, cell) ? ValueText(Workbook(), cell, buffer)
                                                           : std::string_view());
  }
  return header;
}

TCellVariant TValuesExcelObject::CellVariant(std::int32_t row, std::int32_t column) {
  TCell cell;
  if (!FindCell(Current(), row, column, cell)) return std::monostate{};
  const TNativeWorkbook& book = Workbook();
  switch (cell.Kind) {
    case TCellKind::Blank:
      return std::monostate{};
    case TCellKind::Boolean:
    case TCellKind::FormulaBoolean:
      return cell.Boolean;
    case TCellKind::Error:
    case TCellKind::FormulaError:
      return TCellErrorValue{CellErrorText(cell.Error)};
    case TCellKind::Number:
    case TCellKind::FormulaNumber:
      // Only numbers whose cell format is a date or time format become date-times.
      if (!book.IsDateTimeFormat(cell.Format)) return cell.Number;
      return TCellDateTime{book.DateSystem() == TDateSystem::d1904
                               ? cell.Number + kDaysFrom1899To1904
                               : cell.Number};
    default:
      // Copied out of buffer_, which the next read overwrites.
      return std::string(ValueText(book, cell, buffer_));
  }
}

std::string TValuesExcelObject::CellText(std::int32_t row, std::int32_t column) {
  return std::string(CellDisplayTextView(row, column));
}

std::string TValuesExcelObject::CellDisplayText(std::int32_t row, std::int32_t column) {
  return std::string(CellDisplayTextView(row, column));
}

void TValuesExcelObject::SelectSheet(int sheet) {
  // The prefetch is dropped before the base class changes the current sheet.
  StartReadingAfresh();
  TNativeExcelObject::SelectSheet(sheet);
}

void TValuesExcelObject::StartReadingAfresh() {
  prefetch_.reset();
  // Clearing the flag lets a prefetch start on the new sheet; zeroing last_row_read_ makes a first
  // read of row 1 count as in order.
  prefetch_gave_up_ = false;
  rows_in_order_ = 0;
  last_row_read_ = 0;
}

void TValuesExcelObject::CloseSheet() {
  // Only the prefetch goes; the run counters are reset by the next SelectSheet or OpenWorkbook.
  prefetch_.reset();
  TNativeExcelObject::CloseSheet();
}

std::string_view TValuesExcelObject::CellDisplayTextView(std::int32_t row, std::int32_t column) {
  const TNativeSheet* sheet = Current();
  // A miss in the prefetch falls through to the store lookup below.
  if (prefetch_ && row >= 1 && column >= 1) {
    if (auto text = prefetch_->Text(static_cast<std::uint32_t>(row - 1),
                                    static_cast<std::uint32_t>(column - 1))) {
      return *text;
    }
    // Once the reader has passed the prefetch, the rest of the sheet is read here, and
    // prefetch_gave_up_ keeps FollowReading from starting another.
    if (prefetch_->Behind()) {
      prefetch_.reset();
      prefetch_gave_up_ = true;
    }
  } else if (column == 1) {
    FollowReading(sheet, row);
  }
  TCell cell;
  if (!FindCell(sheet, row, column, cell)) return {};
  // The view into buffer_ lasts until the next read.
  return ValueText(Workbook(), cell, buffer_);
}

void TValuesExcelObject::FollowReading(const TNativeSheet* sheet, std::int32_t row) {
  // A row right after the last one read extends the run, and any other row restarts it at 0: after
  // a jump, rows 5, 6, 7 give 0, 1, 2.
  rows_in_order_ = row == last_row_read_ + 1 ? rows_in_order_ + 1 : 0;
  last_row_read_ = row;
  // The test is for equality, so a run that reaches 16 with too few rows left goes past the mark
  // and starts no prefetch later in that run.
  if (sheet == nullptr || prefetch_gave_up_ || rows_in_order_ != kRowsBeforePrefetch) return;
  // `row` counts from 1, so as an index from 0 it is the row after this one.
  const std::int32_t columns = sheet->LastCol() + 1;
  // With row 16 and LastRow 5000, 4984 >= 1024, so the prefetch starts; a sheet with LastCol -1
  // gives 0 columns and is refused.
  if (sheet->LastRow() - row < kPrefetchMinRows || columns < 1 || columns > kPrefetchMaxColumns) {
    return;
  }
  try {
    // Batches hold max(16, 4096 / columns) rows: 10 columns give 409 rows, 512 columns give 16.
    prefetch_ = std::make_unique<TRowTextPrefetch>(
        Workbook(), *sheet, static_cast<std::uint32_t>(row),
        static_cast<std::uint32_t>(sheet->LastRow()), static_cast<std::uint32_t>(columns),
        static_cast<std::uint32_t>(std::max(16, kPrefetchBatchCells / columns)));
  } catch (const std::system_error&) {
    // No thread to spare: the rows are read here, as without the prefetch.
    prefetch_gave_up_ = true;
  }
}

}  // namespace vellutab
