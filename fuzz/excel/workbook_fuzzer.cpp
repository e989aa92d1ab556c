// Feeds arbitrary bytes to the compound-file and BIFF readers, then reads every stored cell back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "excel/native/workbook.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vellutab::LocaleSettings locale = *vellutab::BuiltInLocale("en-US");
  vellutab::TNativeWorkbook book(locale);
  try {
    book.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
    for (std::size_t i = 0; i < book.SheetCount(); ++i) {
      vellutab::TNativeSheet& sheet = book.Sheet(i);
      sheet.CalcDimensions();
      sheet.Cells().ForEach([&](const vellutab::TCell& cell) {
        try {
          (void)sheet.CellDisplayText(cell.Column, cell.Row);
          (void)sheet.CellVariant(cell.Column, cell.Row);
        } catch (const vellutab::Error&) {
          // a format text of 256 characters or more
        }
      });
    }
  } catch (const vellutab::Error&) {
    // damaged input: a message, never a crash
  }
  return 0;
}
