#pragma once

// A small .xlsx writer for samples and tests: one or more sheets of text, number and date cells,
// shared strings, a date style.

#include <string>
#include <vector>

#include "workbook_cells.h"

namespace vellutab::workbook {

// Writes the workbook to `path`, replacing it. Raises vellutab::Error when it cannot be written.
void WriteXlsx(const std::string& path, const std::vector<Sheet>& sheets);

}  // namespace vellutab::workbook
