// Feeds arbitrary bytes to the XML workbook reader as a ZIP package (directory, inflating, CRC and
// size checks, every part the reader opens), then reads every stored cell back. Real .xlsx files
// make a good seed corpus.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "excel/native/workbook.h"
#include "excel/native/xlsx_reader.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vellutab::LocaleSettings locale = *vellutab::BuiltInLocale("en-US");
  vellutab::TNativeWorkbook book(locale);
  try {
    vellutab::ReadXmlWorkbook(std::vector<std::uint8_t>(data, data + size), book);
  } catch (const vellutab::Error&) {
    // a damaged package: a message, never a crash
    return 0;
  }
  for (std::size_t i = 0; i < book.SheetCount(); ++i) {
    vellutab::TNativeSheet& sheet = book.Sheet(i);
    sheet.CalcDimensions();
    sheet.Cells().ForEach([&](const vellutab::TCell& cell) {
      try {
        (void)sheet.CellDisplayText(cell.Column, cell.Row);
      } catch (const vellutab::Error&) {
        // a number format that cannot be rendered
      }
    });
  }
  return 0;
}
