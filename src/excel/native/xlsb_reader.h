#pragma once

// Binary workbooks (.xlsb): an OPC package like an XML workbook whose workbook, styles,
// shared-strings and worksheet parts are record streams (BIFF12) instead of XML.
//
// A record is a type (1 or 2 bytes, 7 bits each, bit 7 = another byte follows), a size (1 to 4
// bytes the same way) and that many bytes of payload, all little-endian. Texts are a u32 count
// of UTF-16LE code units followed by them. Records read (all others are skipped by their size):
//
//   part            record (type)              payload read
//   workbook        WbProp (0x99)              u32 flags, bit 0 = 1904 date system
//                   BundleSh (0x9C)            u32 state, u32 tab id, text relationship id, text
//                   name
//   styles          Fmt (0x2C)                 u16 number-format id, text format code
//                   BeginCellXFs (0x269) ..    the cell formats: XF (0x2F) u16 parent, u16
//                   EndCellXFs (0x26A)         number-format id
//   sharedStrings   SSTItem (0x13)             u8 flags, text (formatting and phonetic runs after
//                                              it are skipped)
//   worksheet       BeginSheetData (0x91) ..   the cells:
//                   EndSheetData (0x92)
//                   RowHdr (0x00)              u32 row (from 0)
//                   cell records               u32 column and u32 style (low 24 bits: the cell
//                                              format), or for the short forms only the style,
//                                              the column following the row's previous cell:
//     Blank 0x01 / 0x0C, Rk 0x02 / 0x0D (u32 RK), Error 0x03 / 0x0E (u8 code), Bool 0x04 / 0x0F
//     (u8), Real 0x05 / 0x10 (double), St 0x06 / 0x11 (text), Isst 0x07 / 0x12 (u32 shared-string
//     index), RString 0x3E (u8 flags, text), formula results FmlaString 0x08 (text), FmlaNum 0x09
//     (double), FmlaBool 0x0A (u8), FmlaError 0x0B (u8 code), each followed by the formula.

#include <cstdint>

#include "excel/native/xlsx_parts.h"
#include "excel/native/xml_tokenizer.h"

namespace vellutab {

// The binary counterparts of the XML part readers (xlsx_parts.h), with the same contracts; each
// reads its part to the end and raises Error "The part <part> is damaged: <what>" when a record
// runs past the end, a text past its record, or the part holds more than the reader accepts.
void ReadBinaryStylesPart(TXmlSource& source, TNativeWorkbook& workbook);
void ReadBinarySharedStringsPart(TXmlSource& source, TNativeWorkbook& workbook);
TXlsxWorkbookPart ReadBinaryWorkbookPart(TXmlSource& source);
void ReadBinaryWorksheetPart(TXmlSource& source, TNativeWorkbook& workbook, TNativeSheet& sheet,
                             std::uint64_t& cell_budget);

}  // namespace vellutab
