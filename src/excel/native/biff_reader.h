#pragma once

// Binary workbook streams (BIFF2 to BIFF8, "[MS-XLS]: Excel Binary File Format (.xls) Structure").
//
// A stream is a run of records:
//   offset  size  meaning
//   0       2     record identifier
//   2       2     body length
//   4       n     body
// Records read for values (bodies, BIFF5/BIFF8; rw = row, col = column, ixfe = cell format):
//   BOF 0x0809         vers(2) dt(2): 0x0005 globals, 0x0010 worksheet, 0x0020 chart,
//                      0x0040 macro sheet, 0x0006 module, 0x0100 BIFF4 workbook
//   EOF 0x000A         ends a substream
//   BOUNDSHEET 0x0085  lbPlyPos(4) hsState(1) dt(1) name (BIFF8 ShortXLUnicodeString: cch(1)
//                      flags(1) chars; BIFF5: cch(1) bytes)
//   DATEMODE 0x0022    f1904(2)
//   FILEPASS 0x002F    wEncryptionType(2) and, for RC4, vMajor(2) vMinor(2) salt(16)
//                      verifier(16) verifier hash(16)
//   SST 0x00FC         cstTotal(4) cstUnique(4) XLUnicodeRichExtendedString..., split over
//                      CONTINUE 0x003C records; a split character array restarts with a flags byte
//   FORMAT 0x041E      ifmt(2) string;  XF 0x00E0  ifnt(2) ifmt(2) ...
//   LABELSST 0x00FD    rw(2) col(2) ixfe(2) isst(4)
//   LABEL 0x0204       rw col ixfe string (BIFF8 XLUnicodeString: cch(2) flags(1) chars)
//   NUMBER 0x0203      rw col ixfe IEEE double(8)
//   RK 0x027E          rw col ixfe RK(4): bit 0 value/100, bit 1 integer in bits 2..31, else the
//                      high 30 bits of a double
//   MULRK 0x00BD       rw colFirst (ixfe(2) RK(4))... colLast(2)
//   BLANK 0x0201       rw col ixfe;  MULBLANK 0x00BE  rw colFirst ixfe(2)... colLast(2)
//   BOOLERR 0x0205     rw col ixfe bBoolErr(1) fError(1)
//   FORMULA 0x0006     rw col ixfe value(8) ...: bytes 6-7 FFFF mark a non-number result whose
//                      byte 0 is 0 string (in the next STRING 0x0207), 1 boolean, 2 error (value
//                      in byte 2), 3 empty string
// Single-sheet BIFF2-4 files use the older cell records (BIFF2: 0x0001 to 0x0005 with three
// attribute bytes instead of ixfe; BIFF3/4: the 0x02xx forms above).

#include <cstdint>
#include <vector>

#include "excel/native/workbook.h"

namespace vellutab {

// Fills the (cleared) workbook from a compound file holding a "Workbook" or "Book" stream, or from
// a plain BIFF stream. Raises Error with the reader's message on failure.
void ReadBinaryWorkbook(std::vector<std::uint8_t> bytes, TNativeWorkbook& workbook);

// Reads a BIFF stream (the workbook stream of a compound file, or a plain single-sheet file).
void ReadBiffStream(std::vector<std::uint8_t> stream, TNativeWorkbook& workbook);

// The number an RK value stands for (an integer or the high 30 bits of a double, bit 0 asking for
// a division by 100), as BIFF8 and the binary .xlsb format store them.
double RkValue(std::uint32_t rk);

}  // namespace vellutab
