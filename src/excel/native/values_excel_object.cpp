#include "excel/native/values_excel_object.h"

#include "excel/native/number_formats.h"
#include "log/log.h"
#include "platform/error.h"

namespace vellutab {
namespace {

constexpr std::uint32_t kDaysFrom1899To1904 = 1462;

// The cell at 1-based (row, column) of the sheet; false when there is none. Inlined, as the
// display path's lookup is: it runs for every cell a load reads.
[[gnu::always_inline]] inline bool FindCell(const TNativeSheet* sheet, std::int32_t row,
                                            std::int32_t column, TCell& cell) {
  if (sheet == nullptr || row < 1 || column < 1) return false;
  return sheet->Cells().Find(static_cast<std::uint32_t>(column - 1),
                             static_cast<std::uint32_t>(row - 1), cell);
}

// The value text of a stored cell; numbers and dates are written into `buffer`.
[[gnu::always_inline]] inline std::string_view ValueText(const TNativeWorkbook& book,
                                                         const TCell& cell, std::string& buffer) {
  switch (cell.Kind) {
    case TCellKind::Blank:
      return {};
    case TCellKind::Boolean:
    case TCellKind::FormulaBoolean:
      return cell.Boolean ? "True" : "False";
    case TCellKind::Error:
    case TCellKind::FormulaError:
      return CellErrorText(cell.Error);
    case TCellKind::String: {
      const std::string* text = book.SharedString(cell.StringIndex);
      return text ? std::string_view(*text) : std::string_view();
    }
    case TCellKind::FormulaString:
      return cell.Text;
    case TCellKind::Number:
    case TCellKind::FormulaNumber:
      buffer.clear();
      if (book.IsDateTimeFormat(cell.Format)) {
        book.AppendDateTime(buffer, cell.Number);
      } else {
        AppendGeneral(buffer, cell.Number, book.Locale());
      }
      return buffer;
  }
  return {};
}

}  // namespace

TValuesExcelObject::TValuesExcelObject(const LocaleSettings& locale) : TNativeExcelObject(locale) {}

std::string TValuesExcelObject::ConnectionString(const std::string& file_name) {
  const char* reader = TNativeWorkbook::FileKind(file_name) == TWorkbookFileKind::Package
                           ? "ZIP package"
                           : "BIFF workbook";
  return std::string("Provider=Vellutab values reader;Data Source=") + file_name +
         ";Extended Properties=\"" + reader + ";HDR=NO\"";
}

void TValuesExcelObject::OpenWorkbook() {
  GetLogger().Debug("ConnectionString: " + ConnectionString(FileName()));
  try {
    ReadWorkbookFile();
  } catch (const std::exception& e) {
    throw Error(std::string(e.what()) + ". Excel file: " + FileName());
  }
}

bool TValuesExcelObject::IsEmptySheet(int sheet) {
  const auto& names = SheetNames();
  const auto rows = RowCounts().find(names.at(static_cast<std::size_t>(sheet)));
  const std::int32_t count = rows == RowCounts().end() ? 0 : rows->second;
  if (sheet == 0) return count <= 0;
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
      if (!book.IsDateTimeFormat(cell.Format)) return cell.Number;
      return TCellDateTime{book.DateSystem() == TDateSystem::d1904
                               ? cell.Number + kDaysFrom1899To1904
                               : cell.Number};
    default:
      return std::string(ValueText(book, cell, buffer_));
  }
}

std::string TValuesExcelObject::CellText(std::int32_t row, std::int32_t column) {
  return std::string(CellDisplayTextView(row, column));
}

std::string TValuesExcelObject::CellDisplayText(std::int32_t row, std::int32_t column) {
  return std::string(CellDisplayTextView(row, column));
}

std::string_view TValuesExcelObject::CellDisplayTextView(std::int32_t row, std::int32_t column) {
  TCell cell;
  if (!FindCell(Current(), row, column, cell)) return {};
  return ValueText(Workbook(), cell, buffer_);
}

}  // namespace vellutab
