#pragma once

// A small .xlsx writer for samples and tests: one or more sheets of text, number and date cells,
// shared strings, a date style. Enough to give the program workbooks to load; not a general
// spreadsheet writer.

#include <string>
#include <variant>
#include <vector>

namespace vellutab::workbook {

// A date cell: an Excel serial day number (1900 system) shown with the style "yyyy-mm-dd".
struct DateCell {
  double serial = 0;
};

using Cell = std::variant<std::monostate, std::string, double, DateCell>;
using SheetRows = std::vector<std::vector<Cell>>;

struct Sheet {
  std::string name;
  SheetRows rows;
};

// Writes the workbook to `path`, replacing it. Raises vellutab::Error when it cannot be written.
void WriteXlsx(const std::string& path, const std::vector<Sheet>& sheets);

// The serial day number of a calendar date (1900 date system, as Excel counts).
double ExcelSerial(int year, int month, int day);

}  // namespace vellutab::workbook
