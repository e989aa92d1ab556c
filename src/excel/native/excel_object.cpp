/*
 * Implements the workbook-independent part of TExcelObject. Load drives the virtual slots in a
 * fixed order to build the sheet list and the name-keyed row-count and header dictionaries. The
 * Current* queries look those dictionaries up through the name at the current index.
 */
#include "excel/native/excel_object.h"

#include "platform/text.h"

namespace vellutab {

void TExcelObject::Load(const std::string& file_name) {
  row_counts_.clear();
  header_texts_.clear();
  sheet_names_.clear();
  total_row_count_ = 0;
  file_name_ = file_name;
  OpenWorkbook();
  ReadSheetNames();
  FilterSheetNames();
  // Row counts and headers are read for every sheet before any empty one is dropped, so indexes
  // still follow the order ReadSheetNames gave; a name listed twice keeps the later value.
  for (std::size_t i = 0; i < sheet_names_.size(); ++i) {
    row_counts_[sheet_names_[i]] = ReadRowCount(static_cast<int>(i));
  }
  for (std::size_t i = 0; i < sheet_names_.size(); ++i) {
    header_texts_[sheet_names_[i]] = ReadHeader(static_cast<int>(i));
  }
  // Walking backwards keeps index i on the same sheet it had when the counts were read, since only
  // later entries have been erased so far.
  for (std::size_t i = sheet_names_.size(); i-- > 0;) {
    if (IsEmptySheet(static_cast<int>(i))) {
      sheet_names_.erase(sheet_names_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (const std::string& name : sheet_names_)
    total_row_count_ += row_counts_[name];
}

const std::string& TExcelObject::CurrentSheetName() const {
  // The static empty string lets an out-of-range index return a reference that never dangles.
  static const std::string kNone;
  return current_sheet_ >= 0 && static_cast<std::size_t>(current_sheet_) < sheet_names_.size()
             ? sheet_names_[static_cast<std::size_t>(current_sheet_)]
             : kNone;
}

const std::vector<std::string>& TExcelObject::CurrentHeader() const {
  static const std::vector<std::string> kNone;
  const auto it = header_texts_.find(CurrentSheetName());
  return it == header_texts_.end() ? kNone : it->second;
}

std::int32_t TExcelObject::CurrentRowCount() const {
  const auto it = row_counts_.find(CurrentSheetName());
  return it == row_counts_.end() ? 0 : it->second;
}

bool TExcelObject::FirstRowLooksLikeHeader() const {
  for (const std::string& header : CurrentHeader()) {
    // "CustomerId" becomes "CUSTOMERID" and matches on ID.
    const std::string upper = text::UpperCase(header);
    if (upper.ends_with("ID") || upper.ends_with("NAME") || upper.ends_with("DATE")) return true;
  }
  return false;
}

std::string_view TExcelObject::CellDisplayTextView(std::int32_t row, std::int32_t column) {
  view_text_ = CellDisplayText(row, column);
  return view_text_;
}

int TExcelObject::IndexOfSheet(const std::string& name) const {
  for (std::size_t i = 0; i < sheet_names_.size(); ++i) {
    if (text::SameText(sheet_names_[i], name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace vellutab
