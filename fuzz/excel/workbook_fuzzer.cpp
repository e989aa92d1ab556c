// Feeds arbitrary bytes to the workbook readers, then reads every stored cell back: bytes that
// start like a ZIP file go to the XML workbook reader (directory, inflating, CRC and size checks,
// every part it reads; real .xlsx files make a good seed corpus), all others to the compound-file
// and BIFF readers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "excel/native/workbook.h"
#include "excel/native/xlsx_reader.h"
#include "platform/error.h"
#include "render_cells.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vellutab::LocaleSettings locale = *vellutab::BuiltInLocale("en-US");
  vellutab::TNativeWorkbook book(locale);
  try {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (size >= 4 && std::memcmp(data, "PK\x03\x04", 4) == 0) {
      vellutab::ReadXmlWorkbook(std::move(bytes), book);
    } else {
      book.LoadFromBytes(std::move(bytes));
    }
    for (std::size_t i = 0; i < book.SheetCount(); ++i) {
      vellutab::TNativeSheet& sheet = book.Sheet(i);
      vellutab::fuzzing::RenderEveryCell(sheet);
    }
  } catch (const vellutab::Error&) {
    // damaged input: a message, never a crash
  }
  return 0;
}
