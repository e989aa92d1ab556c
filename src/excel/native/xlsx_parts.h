#pragma once

// Readers of the SpreadsheetML parts of an XML workbook (ECMA-376 Part 1, "SpreadsheetML"),
// each over a streamed part. Elements and attributes read (all others are skipped):
//
//   part            element                 attributes / content
//   styles          numFmts/numFmt          numFmtId, formatCode
//                   cellXfs/xf              numFmtId (the cell format's number format)
//   sharedStrings   sst                     uniqueCount (a size hint only)
//                   si/t, si/r/t            text of one entry; si/rPh (phonetic runs) left out
//   workbook        workbookPr              date1904 ("1" or "true")
//                   sheets/sheet            name, sheetId, state, r:id (relationship id)
//   worksheet       sheetData/row           r (1-based row; absent: the row after the last)
//                   row/c                   r (A1 reference, "$" allowed; absent: the column after
//                                           the last cell of the row), s (cell format), t (type)
//                   c/v                     cached value; c/f formula (t="array" with ref spreads
//                                           the formula over its range); c/is inline string
//
// Texts (shared strings run by run, inline strings, `str` values, sheet names) are decoded of
// Excel's _xHHHH_ escapes (xlsx_escapes.h).
//
// A part that is damaged (see xml_tokenizer.h and opc_package.h) fails the load with Error naming
// it; nothing read before the damage is kept. Only a single value out of range (a shared-string
// index that refers to nothing, a cell beyond the sheet's limits) is ignored.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "excel/native/workbook.h"
#include "excel/native/xml_tokenizer.h"

namespace vellutab {

// Upper bounds that keep a hostile workbook from exhausting memory; past them the load fails.
inline constexpr std::uint64_t kMaxWorkbookCells = 64'000'000;
inline constexpr std::size_t kMaxSharedStrings = 16'000'000;
inline constexpr std::size_t kMaxSharedStringBytes = std::size_t{512} << 20;
// Longest text kept for one cell or shared string (Excel itself stops at 32,767 characters);
// the rest is dropped.
inline constexpr std::size_t kMaxCellText = std::size_t{1} << 20;

// Appends `part` to `text` up to kMaxCellText bytes.
inline void AppendCellText(std::string& text, std::string_view part) {
  if (text.size() + part.size() <= kMaxCellText) {
    text.append(part);
  } else if (text.size() < kMaxCellText) {
    text.append(part.substr(0, kMaxCellText - text.size()));
  }
}

struct TXlsxSheetEntry {
  std::string Name;
  std::string RelationshipId;
  std::string State;  // "visible" when absent, "hidden", "veryHidden"
};

struct TXlsxWorkbookPart {
  std::vector<TXlsxSheetEntry> Sheets;
  bool Date1904 = false;
};

// Number formats and cell formats into the workbook.
void ReadStylesPart(TXmlSource& source, TNativeWorkbook& workbook);
// Appends one shared string per si element. Raises Error naming the part when the table is
// larger than the reader accepts.
void ReadSharedStringsPart(TXmlSource& source, TNativeWorkbook& workbook);
TXlsxWorkbookPart ReadWorkbookPart(TXmlSource& source);
// Streams the cells of sheetData into the sheet. `cell_budget` is what the workbook may still
// store; it shrinks by every cell stored. Raises Error for the formula cells that cannot be read
// ("Date cells not supported", "Unsupported type of formula cell: ", "Invalid error value") and
// when the budget runs out.
void ReadWorksheetPart(TXmlSource& source, TNativeWorkbook& workbook, TNativeSheet& sheet,
                       std::uint64_t& cell_budget);

}  // namespace vellutab
