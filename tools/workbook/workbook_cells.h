#pragma once

// The cells our small workbook writers take: text, numbers and dates on named sheets. Enough to
// give the program workbooks to load; not a general spreadsheet model.

#include <string>
#include <variant>
#include <vector>

namespace vellutab::workbook {

// A date cell: an Excel serial day number (1900 system) shown with the format "yyyy-mm-dd".
struct DateCell {
  double serial = 0;
};

// An empty cell (monostate), a text (UTF-8), a number or a date.
using Cell = std::variant<std::monostate, std::string, double, DateCell>;
using SheetRows = std::vector<std::vector<Cell>>;

struct Sheet {
  std::string name;
  SheetRows rows;
};

// The serial day number of a calendar date (1900 date system, as Excel counts).
double ExcelSerial(int year, int month, int day);

}  // namespace vellutab::workbook
