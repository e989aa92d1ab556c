#pragma once

// XML workbooks (.xlsx, .xlsm): an OPC package whose officeDocument relationship names the
// workbook part; the workbook part's relationships name the styles part, the shared-strings part
// and each sheet's part by relationship id (see opc_package.h and xlsx_parts.h).

#include <cstdint>
#include <string>
#include <vector>

#include "excel/native/workbook.h"

namespace vellutab {

// Fills the (cleared) workbook from the package bytes: the tables first, then every sheet of the
// workbook part in order, chart sheets as sheets without cells. Raises Error with the reader's
// message ("Can not find workbook in OPC", "More than one workbook in OPC", "Can not find
// worksheet in OPC", "Can not find file <part> in ZIP", "The part <part> is damaged: <what>" for
// any damage to a part it reads, and the cell failures of the worksheet reader).
void ReadXmlWorkbook(std::vector<std::uint8_t> bytes, TNativeWorkbook& workbook);
// The same from a package file, read part by part.
void ReadXmlWorkbookFile(const std::string& file_name, TNativeWorkbook& workbook);

}  // namespace vellutab
