#pragma once

// A small .xls (BIFF8) writer for tests and samples, after Microsoft's published [MS-XLS] (the
// workbook stream) and [MS-CFB] (the compound file holding it). Texts go to the shared string
// table, numbers and dates to NUMBER records; dates use the format "yyyy-mm-dd".
//
// Compound file (version 3, 512-byte sectors), as written:
//   offset  size  meaning
//   0       8     signature D0 CF 11 E0 A1 B1 1A E1
//   24      2     minor version 0x003E
//   26      2     major version 3
//   28      2     byte order mark FFFE
//   30      2     sector shift 9 (512 bytes)
//   32      2     mini sector shift 6
//   44      4     number of FAT sectors
//   48      4     first directory sector
//   56      4     mini stream cut-off 4096 (the stream is padded to it, so no mini stream)
//   60      4     first mini FAT sector: none (FFFFFFFE)
//   68      4     first DIFAT sector: none (FFFFFFFE)
//   76      436   the first 109 FAT sector numbers
// then the FAT sectors, one directory sector (root entry and "Workbook"), the stream's sectors.
//
// Records (2-byte id, 2-byte body size, body of at most 8224 bytes):
//   id      name        body
//   0x0809  BOF         version 0x0600, substream type (5 globals, 0x10 worksheet), build, year,
//                       two 4-byte flag words
//   0x0042  CODEPAGE    1200 (texts are UTF-16)
//   0x003D  WINDOW1     window position and size, options, active and first tab, tab ratio
//   0x0031  FONT        height in twips, options, colour, weight, ..., name
//   0x041E  FORMAT      format id, the format text
//   0x00E0  XF          font, number format, type and parent, then alignment, borders, fill
//   0x0085  BOUNDSHEET  stream offset of the sheet's BOF, visibility, sheet type, name
//   0x00FC  SST         total and unique counts, the strings; CONTINUE (0x003C) past 8224 bytes
//   0x0200  DIMENSIONS  first row, last row + 1 (4 bytes each), first column, last column + 1
//   0x00FD  LABELSST    row, column, XF index, string index
//   0x0203  NUMBER      row, column, XF index, IEEE double
//   0x023E  WINDOW2     sheet view options, top row, left column, header colour
//   0x000A  EOF         end of a substream

#include <string>
#include <vector>

#include "workbook_cells.h"

namespace vellutab::workbook {

// Writes the workbook to `path`, replacing it. Raises vellutab::Error when it cannot be written
// or does not fit the format (over 65536 rows or 256 columns on a sheet, a stream over 7 MB).
void WriteXls(const std::string& path, const std::vector<Sheet>& sheets);

}  // namespace vellutab::workbook
