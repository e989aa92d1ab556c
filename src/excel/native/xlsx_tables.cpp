// The workbook-wide parts: styles, shared strings and the workbook part itself.

#include <algorithm>
#include <charconv>

#include "excel/native/xlsx_escapes.h"
#include "excel/native/xlsx_parts.h"
#include "platform/error.h"

namespace vellutab {
namespace {

// Parses the leading decimal integer of an attribute: a missing attribute, one that starts with no
// digit or one past int's range gives `fallback`, and trailing text is ignored, so "12x" gives 12.
int IntOr(std::optional<std::string_view> text, int fallback) {
  if (!text) return fallback;
  int value = fallback;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  return error == std::errc() ? value : fallback;
}

}  // namespace

// The depths remember where numFmts and cellXfs opened (0 when outside), so numFmt and xf count
// only as their direct children and an xf of cellStyleXfs is never taken.
void ReadStylesPart(TXmlSource& source, TNativeWorkbook& workbook) {
  TXmlTokenizer xml(source);
  std::size_t num_fmts_depth = 0;
  std::size_t cell_xfs_depth = 0;
  for (TXmlEvent event = xml.Next(); event != TXmlEvent::End; event = xml.Next()) {
    if (event == TXmlEvent::EndElement) {
      // Closing the element at a remembered depth ends that section.
      if (xml.Depth() == num_fmts_depth) num_fmts_depth = 0;
      if (xml.Depth() == cell_xfs_depth) cell_xfs_depth = 0;
      continue;
    }
    if (event != TXmlEvent::StartElement) continue;
    if (xml.IsMain("numFmts")) {
      num_fmts_depth = xml.Depth();
    } else if (xml.IsMain("cellXfs")) {
      cell_xfs_depth = xml.Depth();
    } else if (num_fmts_depth != 0 && xml.Depth() == num_fmts_depth + 1 && xml.IsMain("numFmt")) {
      const int id = IntOr(xml.Attribute("numFmtId"), -1);
      const auto code = xml.Attribute("formatCode");
      // A numFmt with a negative or unreadable id, or no formatCode, is skipped.
      if (id >= 0 && code) workbook.NumberFormats().SetFormat(id, std::string(*code));
    } else if (cell_xfs_depth != 0 && xml.Depth() == cell_xfs_depth + 1 && xml.IsMain("xf")) {
      // Every xf adds one cell format, even with a missing or negative id (then 0), so the
      // position of each in cellXfs stays the index a cell's s attribute names.
      workbook.AddCellFormat(std::max(0, IntOr(xml.Attribute("numFmtId"), 0)));
    }
  }
}

// One entry per si: the text of its t elements, run by run, with rPh (and the t elements inside
// it) left out.
void ReadSharedStringsPart(TXmlSource& source, TNativeWorkbook& workbook) {
  TXmlTokenizer xml(source);
  std::size_t si_depth = 0;
  std::size_t phonetic_depth = 0;  // inside rPh: its text is not part of the entry
  std::size_t text_depth = 0;      // inside a t element whose text counts
  std::size_t run_start = 0;       // where the current t element's text begins in `text`
  std::string text;
  std::size_t total_bytes = 0;
  for (TXmlEvent event = xml.Next(); event != TXmlEvent::End; event = xml.Next()) {
    switch (event) {
      case TXmlEvent::StartElement:
        // Outside an si only si and sst matter; inside one, nothing is looked at while an rPh is
        // open.
        if (si_depth == 0) {
          if (xml.IsMain("si")) {
            si_depth = xml.Depth();
            text.clear();
          } else if (xml.IsMain("sst")) {
            const int count = IntOr(xml.Attribute("uniqueCount"), 0);
            // The hint only reserves, clamped to 0 .. 1 << 20, so a huge or negative uniqueCount
            // allocates nothing extra.
            workbook.ReserveSharedStrings(static_cast<std::size_t>(std::clamp(count, 0, 1 << 20)));
          }
        } else if (phonetic_depth == 0) {
          if (xml.IsMain("rPh")) {
            phonetic_depth = xml.Depth();
          } else if (xml.IsMain("t")) {
            text_depth = xml.Depth();
            run_start = text.size();
          }
        }
        break;
      case TXmlEvent::Text:
        // Only text directly inside the t counts; AppendCellText stops the entry at kMaxCellText
        // bytes.
        if (text_depth != 0 && xml.Depth() == text_depth) AppendCellText(text, xml.Text());
        break;
      case TXmlEvent::EndElement:
        if (xml.Depth() == text_depth) {
          // Each run is escaped on its own: joined, two runs could spell an escape neither holds.
          DecodeExcelEscapes(text, run_start);
          text_depth = 0;
        }
        if (xml.Depth() == phonetic_depth) phonetic_depth = 0;
        if (xml.Depth() == si_depth) {
          si_depth = 0;
          // The limits are checked before the entry is added: the count test refuses entry number
          // kMaxSharedStrings + 1, the byte total counts texts after truncation.
          total_bytes += text.size();
          if (workbook.SharedStringCount() >= kMaxSharedStrings ||
              total_bytes > kMaxSharedStringBytes) {
            RaiseDamagedPart(source.Name(), "it holds more shared strings than the reader accepts");
          }
          workbook.AddSharedString(text);
        }
        break;
      case TXmlEvent::End:
        break;
    }
  }
}

TXlsxWorkbookPart ReadWorkbookPart(TXmlSource& source) {
  TXlsxWorkbookPart part;
  TXmlTokenizer xml(source);
  for (TXmlEvent event = xml.Next(); event != TXmlEvent::End; event = xml.Next()) {
    if (event != TXmlEvent::StartElement) continue;
    if (xml.IsMain("workbookPr")) {
      const auto date1904 = xml.Attribute("date1904");
      // Only "1" or "true" select the 1904 system; "0", "false" or no attribute leave 1900.
      part.Date1904 = date1904 && (*date1904 == "1" || *date1904 == "true");
    } else if (xml.IsMain("sheet")) {
      TXlsxSheetEntry sheet;
      if (const auto name = xml.Attribute("name")) {
        sheet.Name.assign(*name);
        DecodeExcelEscapes(sheet.Name);
      }
      if (const auto id = xml.Attribute("id", TXmlNs::OfficeRels)) sheet.RelationshipId.assign(*id);
      const auto state = xml.Attribute("state");
      // An absent state reads as "visible".
      sheet.State = state ? std::string(*state) : "visible";
      part.Sheets.push_back(std::move(sheet));
    }
  }
  return part;
}

}  // namespace vellutab
