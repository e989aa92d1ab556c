/*
 * Holds a workbook in memory and turns its cells into texts and typed values. LoadFromFile picks a
 * reader through FileKind and clears the workbook first. The reader then fills it through
 * AddSheet, AddSharedString, AddCellFormat and the number-format table, and the file name is set
 * only after a read that did not throw. Each TNativeSheet points back to its workbook for shared
 * strings, cell formats, locale and date system, so a sheet is usable only while its workbook
 * lives and has not been cleared. A sheet's used range stays -1 until CalcDimensions runs over its
 * stored cells.
 */
#include "excel/native/workbook.h"

#include <algorithm>
#include <cstdio>

#include "excel/native/biff_reader.h"
#include "excel/native/xlsx_reader.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/number_text.h"
#include "platform/text.h"

namespace vellutab {
namespace {

// True when the file opens and its first four bytes are a ZIP local header.
bool StartsLikeZip(const std::string& file_name) {
  // A file that cannot be opened, or holds fewer than four bytes, counts as not a ZIP, so FileKind
  // reports Binary for it.
  std::FILE* file = std::fopen(file_name.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char head[4] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return got == 4 && head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 && head[3] == 0x04;
}

}  // namespace

void TNativeSheet::CalcDimensions() {
  // Reset before the lookup, so a failed NonBlankBounds leaves no range from an earlier call.
  first_row_ = last_row_ = first_col_ = last_col_ = -1;
  std::uint32_t first_col = 0, first_row = 0, last_col = 0, last_row = 0;
  if (!cells_.NonBlankBounds(first_col, first_row, last_col, last_row)) return;
  first_row_ = static_cast<std::int32_t>(first_row);
  last_row_ = static_cast<std::int32_t>(last_row);
  first_col_ = static_cast<std::int32_t>(first_col);
  last_col_ = static_cast<std::int32_t>(last_col);
}

// Inlined into its callers: the display path runs it for every cell a reader asks for.
[[gnu::always_inline]] inline std::string_view TNativeSheet::TextOf(const TCell& cell, bool display,
                                                                    std::string& buffer) const {
  switch (cell.Kind) {
    case TCellKind::Blank:
      return {};
    case TCellKind::Boolean:
    case TCellKind::FormulaBoolean:
      return cell.Boolean ? "TRUE" : "FALSE";
    case TCellKind::Error:
    case TCellKind::FormulaError:
      return CellErrorText(cell.Error);
    case TCellKind::String: {
      // An index past the table gives the empty text rather than failing.
      const std::string* text = workbook_->SharedString(cell.StringIndex);
      return text ? std::string_view(*text) : std::string_view();
    }
    case TCellKind::FormulaString:
      return cell.Text;
    case TCellKind::Number:
    case TCellKind::FormulaNumber:
      // Display text goes through the cell's number format, while plain text is the locale's
      // general form; either way the view points into the caller's buffer.
      if (display) {
        buffer.clear();
        workbook_->AppendDisplayNumber(buffer, cell.Number, cell.Format);
      } else {
        buffer = FloatToStr(cell.Number, workbook_->Locale());
      }
      return buffer;
  }
  // Reached only for a kind outside the cases above.
  return {};
}

std::string TNativeSheet::CellPlainText(std::uint32_t column, std::uint32_t row) const {
  TCell cell;
  std::string buffer;
  // The buffer is local, so the view is copied into the returned string before it goes out of
  // scope.
  return cells_.Find(column, row, cell) ? std::string(TextOf(cell, false, buffer)) : std::string();
}

std::string TNativeSheet::CellDisplayText(std::uint32_t column, std::uint32_t row) const {
  std::string buffer;
  return std::string(CellDisplayView(column, row, buffer));
}

std::string_view TNativeSheet::CellDisplayView(std::uint32_t column, std::uint32_t row,
                                               std::string& buffer) const {
  TCell cell;
  return cells_.Find(column, row, cell) ? TextOf(cell, true, buffer) : std::string_view();
}

TCellVariant TNativeSheet::CellVariant(std::uint32_t column, std::uint32_t row) const {
  const auto cell = cells_.Find(column, row);
  // An absent or blank cell gives integer 0; numbers keep their double with no date handling, and
  // strings and errors become plain text.
  if (!cell) return std::int32_t{0};
  switch (cell->Kind) {
    case TCellKind::Blank:
      return std::int32_t{0};
    case TCellKind::Boolean:
    case TCellKind::FormulaBoolean:
      return cell->Boolean;
    case TCellKind::Number:
    case TCellKind::FormulaNumber:
      return cell->Number;
    default: {
      std::string buffer;
      return std::string(TextOf(*cell, false, buffer));
    }
  }
}

TNativeWorkbook::TNativeWorkbook(const LocaleSettings& locale) : locale_(&locale) {}
TNativeWorkbook::~TNativeWorkbook() = default;

void TNativeWorkbook::Clear() {
  file_name_.clear();
  sheets_.clear();
  shared_strings_.clear();
  cell_formats_.clear();
  number_formats_.Reset();
  // The date system returns to 1900, and the locale pointer is kept.
  date_system_ = TDateSystem::d1900;
}

TNativeSheet& TNativeWorkbook::AddSheet(std::string name) {
  sheets_.push_back(std::make_unique<TNativeSheet>(*this, std::move(name)));
  return *sheets_.back();
}

std::uint32_t TNativeWorkbook::AddSharedString(std::string text) {
  shared_strings_.push_back(std::move(text));
  // Texts are never merged, so the same text added twice gets two indices; the result is the new
  // last position.
  return static_cast<std::uint32_t>(shared_strings_.size() - 1);
}

const std::string* TNativeWorkbook::SharedString(std::uint32_t index) const {
  return index < shared_strings_.size() ? &shared_strings_[index] : nullptr;
}

int TNativeWorkbook::NumberFormatId(std::uint32_t cell_format) const {
  // Cell formats are indexed in the order AddCellFormat added them: with three added, index 5
  // gives 0.
  return cell_format < cell_formats_.size() ? cell_formats_[cell_format] : 0;
}

std::string TNativeWorkbook::DisplayNumber(double value,
                                           std::optional<std::uint32_t> cell_format) const {
  std::string out;
  AppendDisplayNumber(out, value, cell_format);
  return out;
}

void TNativeWorkbook::AppendDisplayNumber(std::string& out, double value,
                                          std::optional<std::uint32_t> cell_format) const {
  // A cell without a format uses cell format 0; the flag tells the table which date base the
  // serial counts from.
  number_formats_.AppendDisplayText(out, value, NumberFormatId(cell_format.value_or(0)), *locale_,
                                    date_system_ == TDateSystem::d1904);
}

void TNativeWorkbook::LoadFromBytes(std::vector<std::uint8_t> bytes) {
  // Clear runs here too, so direct callers get an empty workbook first, and LoadFromFile's binary
  // path clears twice.
  Clear();
  ReadBinaryWorkbook(std::move(bytes), *this);
}

TWorkbookFileKind TNativeWorkbook::FileKind(const std::string& file_name) {
  // Looking for '.' and '/' together keeps a dot in a folder name from counting: "data.v2/book"
  // finds the '/', so it has no extension and is judged by its bytes.
  const std::size_t dot = file_name.find_last_of("./");
  const std::string extension = dot == std::string::npos || file_name[dot] != '.'
                                    ? ""
                                    : text::LowerCase(file_name.substr(dot));
  // A .xls or .xlm name wins even over a ZIP header; any other name, none included, is a package
  // only when its bytes start like a ZIP.
  const bool binary_by_name = extension == ".xls" || extension == ".xlm";
  return !binary_by_name && StartsLikeZip(file_name) ? TWorkbookFileKind::Package
                                                     : TWorkbookFileKind::Binary;
}

void TNativeWorkbook::LoadFromFile(const std::string& file_name) {
  Clear();
  try {
    if (FileKind(file_name) == TWorkbookFileKind::Package) {
      // A package is read part by part from the file, never held whole.
      ReadXmlWorkbookFile(file_name, *this);
    } else {
      std::vector<std::uint8_t> bytes;
      {
        // The text copy goes before parsing starts, so the file is held once.
        const std::string content = files::ReadWholeFile(file_name);
        bytes.assign(content.begin(), content.end());
      }
      LoadFromBytes(std::move(bytes));
    }
  } catch (...) {
    // Sheets read before a damaged part must not pass for the workbook.
    Clear();
    // The reader's own exception is raised again after clearing, so file_name_ stays empty on
    // failure.
    throw;
  }
  file_name_ = file_name;
}

}  // namespace vellutab
