// Developer tool: loads a workbook through the native reader and prints every listed sheet as
// "sheet<TAB>name<TAB>rows<TAB>columns" followed by one line of display texts per row; with
// --values, through the values reader, one line of value texts per row.

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "excel/native/native_excel_object.h"
#include "excel/native/values_excel_object.h"

namespace {

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool values = argc == 3 && std::strcmp(argv[1], "--values") == 0;
  if (argc != 2 && !values) {
    std::fprintf(stderr, "usage: xldump [--values] FILE\n");
    return 1;
  }
  try {
    std::unique_ptr<vellutab::TNativeExcelObject> reader;
    if (values) {
      reader = std::make_unique<vellutab::TValuesExcelObject>();
    } else {
      reader = std::make_unique<vellutab::TNativeExcelObject>();
    }
    vellutab::TNativeExcelObject& book = *reader;
    book.Load(argv[argc - 1]);
    for (std::size_t i = 0; i < book.SheetNames().size(); ++i) {
      book.SelectSheet(static_cast<int>(i));
      const std::int32_t rows = book.CurrentRowCount();
      const auto columns = static_cast<std::int32_t>(book.CurrentHeader().size());
      std::printf("sheet\t%s\t%d\t%d\n", Escaped(book.CurrentSheetName()).c_str(), rows, columns);
      for (std::int32_t row = 1; row <= rows; ++row) {
        std::string line;
        for (std::int32_t col = 1; col <= columns; ++col) {
          if (col > 1) line += '\t';
          line += Escaped(book.CellDisplayText(row, col));
        }
        std::printf("%s\n", line.c_str());
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
