// Feeds arbitrary bytes to the record readers of binary workbooks (.xlsb): the first byte picks
// the part (styles, shared strings, workbook or worksheet), the rest is its content; the cells
// stored are read back afterwards.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "excel/native/workbook.h"
#include "excel/native/xlsb_reader.h"
#include "platform/error.h"
#include "render_cells.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const vellutab::LocaleSettings locale = *vellutab::BuiltInLocale("en-US");
  vellutab::TNativeWorkbook book(locale);
  book.AddSharedString("first");
  book.AddCellFormat(0);
  book.AddCellFormat(14);
  vellutab::TNativeSheet& sheet = book.AddSheet("Fuzz");
  // A small budget, so the cell limit is reached as well.
  std::uint64_t budget = 100000;
  vellutab::TXmlMemorySource source(
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  try {
    switch (data[0] % 4) {
      case 0:
        vellutab::ReadBinaryStylesPart(source, book);
        break;
      case 1:
        vellutab::ReadBinarySharedStringsPart(source, book);
        break;
      case 2:
        (void)vellutab::ReadBinaryWorkbookPart(source);
        break;
      default:
        vellutab::ReadBinaryWorksheetPart(source, book, sheet, budget);
        break;
    }
  } catch (const vellutab::Error&) {
    // a damaged part: a message, never a crash
  }
  vellutab::fuzzing::RenderEveryCell(sheet);
  return 0;
}
