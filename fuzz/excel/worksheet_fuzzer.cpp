// Feeds arbitrary bytes to the worksheet reader as a sheet part (after a small fixed table of
// shared strings and cell formats), then reads every stored cell back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "excel/native/workbook.h"
#include "excel/native/xlsx_parts.h"
#include "platform/error.h"
#include "render_cells.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vellutab::LocaleSettings locale = *vellutab::BuiltInLocale("en-US");
  vellutab::TNativeWorkbook book(locale);
  book.AddSharedString("first");
  book.AddSharedString("second");
  book.AddCellFormat(0);
  book.AddCellFormat(14);
  book.NumberFormats().SetFormat(164, "0.00;[Red]-0.00");
  book.AddCellFormat(164);
  vellutab::TNativeSheet& sheet = book.AddSheet("Fuzz");
  // A small budget, so the cell limit is reached as well.
  std::uint64_t budget = 100000;
  vellutab::TXmlMemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    vellutab::ReadWorksheetPart(source, book, sheet, budget);
  } catch (const vellutab::Error&) {
    // damaged XML or a cell the reader refuses: a message, never a crash
  }
  vellutab::fuzzing::RenderEveryCell(sheet);
  return 0;
}
