// make_sample: writes the demo workbook, a small sales list with texts, numbers, dates, Yes/No
// words and a longer note, so that the demo has something of every kind to load.
// usage: make_sample OUT.xlsx (or OUT.xls for the same rows in the older format)

#include <iostream>
#include <string>

#include "platform/error.h"
#include "xls_writer.h"
#include "xlsx_writer.h"

int main(int argc, char** argv) {
  using namespace vellutab::workbook;
  if (argc != 2) {
    std::cerr << "usage: make_sample OUT.xlsx|OUT.xls\n";
    return 2;
  }
  const char* customers[] = {"Anna Berg",   "Bruno Costa",  "Chloé Dubois", "Dario Esposito",
                             "Eva Fischer", "Farid Ghani",  "Greta Hansen", "Hugo Ibáñez",
                             "Ines Jansen", "Jonas Keller", "Karin Lund",   "Luca Moretti"};
  SheetRows rows = {{std::string("Order"), std::string("Customer"), std::string("Amount"),
                     std::string("Ordered"), std::string("Paid"), std::string("Note")}};
  for (int i = 0; i < 12; ++i) {
    std::string note = i % 4 == 0 ? std::string() : "Delivery " + std::to_string(i + 1) + " of 12";
    rows.push_back({static_cast<double>(1001 + i), std::string(customers[i]),
                    12.5 * (i + 1) + 0.25 * (i % 3), DateCell{ExcelSerial(2026, 1 + i, 3 + i)},
                    std::string(i % 3 == 0 ? "No" : "Yes"), note});
  }
  try {
    const std::string out = argv[1];
    if (out.ends_with(".xls")) {
      WriteXls(out, {{"Orders", rows}});
    } else {
      WriteXlsx(out, {{"Orders", rows}});
    }
  } catch (const vellutab::Error& error) {
    std::cerr << "make_sample: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
