#pragma once

#include <string>
#include <string_view>

#include "excel/native/cell_store.h"
#include "excel/native/number_formats.h"
#include "excel/native/workbook.h"

namespace vellutab {

// The value text of a stored cell of `book` (see TValuesExcelObject): texts are viewed where the
// workbook keeps them, numbers and dates are written into `buffer` through `formats`, the book's
// own number-format table or a copy of it. Inlined: it runs for every cell a load reads.
[[gnu::always_inline]] inline std::string_view CellValueText(const TNativeWorkbook& book,
                                                             const TNumberFormatTable& formats,
                                                             const TCell& cell,
                                                             std::string& buffer) {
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
      if (formats.IsDateTimeFormat(book.NumberFormatId(cell.Format.value_or(0)))) {
        formats.AppendDateTime(buffer, cell.Number, book.Locale(),
                               book.DateSystem() == TDateSystem::d1904);
      } else {
        AppendGeneral(buffer, cell.Number, book.Locale());
      }
      return buffer;
  }
  return {};
}

}  // namespace vellutab
