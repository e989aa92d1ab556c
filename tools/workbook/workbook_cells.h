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

// A cell of an .xlsx workbook given as the worksheet XML holds it, for the kinds the other cells
// do not cover: booleans, errors, formula results, inline strings, ISO date cells, numbers with a
// number format of their own. Only the .xlsx writer takes it.
struct XmlCell {
  std::string type;     // the t attribute ("b", "e", "str", "s", "inlineStr", "d"); empty: none
  std::string value;    // the cached value (v), or the text of is for "inlineStr"; for "s" a text
                        // that goes to the shared strings
  std::string formula;  // the f element's text; empty: no formula
  std::string format;   // a number format text ("0.00%"); empty: General
};

// An empty cell (monostate), a text (UTF-8), a number, a date or an XML-level cell.
using Cell = std::variant<std::monostate, std::string, double, DateCell, XmlCell>;
using SheetRows = std::vector<std::vector<Cell>>;

struct Sheet {
  std::string name;
  SheetRows rows;
};

// The serial day number of a calendar date (1900 date system, as Excel counts).
double ExcelSerial(int year, int month, int day);

}  // namespace vellutab::workbook
