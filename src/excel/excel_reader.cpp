/*
 * Turns a workbook object's sheets into a numbered record stream for the file-reader interface.
 * Open loads the workbook, resolves the sheet option to an index and caches the row and record
 * counts. GotoIndex and Next then move a 1-based record index. In all-sheets mode they also step
 * the workbook forward to the sheet holding that record, with sheet_start_ marking where the
 * current sheet's records begin. Values are read by converting the record index to a row within
 * the current sheet.
 */
#include "excel/excel_reader.h"

#include "platform/error.h"
#include "platform/text.h"

namespace vellutab {

TExcelReader::TExcelReader(std::unique_ptr<TExcelObject> workbook)
    : owned_workbook_(std::move(workbook)), workbook_(owned_workbook_.get()) {}

std::string TExcelReader::PositionText() {
  std::string sheet = workbook_->CurrentSheetName();
  std::erase(sheet, '$');
  return " Sheet " + sheet + " Row " + std::to_string(RowInSheet());
}

void TExcelReader::Open() {
  // Closing first lets Open be called again on a reader that is already open.
  Close();
  LogFileInfo();
  LoadWorkbook(file_name_);
  SelectSheetByOption(sheet_option_);
  // The option is replaced by the actual sheet name, so an empty option or "ALL" becomes a
  // concrete name that SourceText shows.
  sheet_option_ = workbook_->CurrentSheetName();
  workbook_->OpenSheet();
}

void TExcelReader::Close() {
  workbook_->CloseSheet();
}

void TExcelReader::LoadWorkbook(const std::string& file_name) {
  workbook_->Load(file_name);
}

bool TExcelReader::HasSheet(const std::string& name) {
  LoadWorkbook(file_name_);
  return workbook_->IndexOfSheet(name) >= 0;
}

void TExcelReader::UseFirstSheet() {
  LoadWorkbook(file_name_);
  if (workbook_->SheetNames().empty()) throw Error("No sheet in " + file_name_);
  sheet_option_ = workbook_->SheetNames().front();
}

const std::vector<std::string>& TExcelReader::SheetNames() const {
  return workbook_->SheetNames();
}

bool TExcelReader::FirstRowLooksLikeHeader() const {
  return workbook_->FirstRowLooksLikeHeader();
}

void TExcelReader::SelectSheetByOption(const std::string& name) {
  if (workbook_->SheetNames().empty()) throw Error("No sheet in " + file_name_);
  if (text::SameText(name, "ALL")) {
    all_sheets_ = true;
    SelectSheet(0);
    return;
  }
  all_sheets_ = false;
  if (name.empty()) {
    SelectSheet(0);
    return;
  }
  int index = workbook_->IndexOfSheet(name);
  if (index < 0) {
    // A name that is not found is retried with "$" toggled: "Data" is tried as "Data$", and
    // "Data$" as "Data".
    const auto dollar = name.find('$');
    index = workbook_->IndexOfSheet(
        dollar == std::string::npos ? name + "$" : std::string(name).erase(dollar, 1));
  }
  if (index < 0) throw Error("No Sheet \"" + name + "\" in " + file_name_);
  SelectSheet(index);
}

void TExcelReader::SelectSheet(int index) {
  sheet_index_ = index;
  workbook_->SelectSheet(index);
  SetRecordIndex(1);
  sheet_start_ = 1;
  ComputeCounts();
  // In all-sheets mode the field count comes from the first sheet only, and HasNext measures later
  // sheets against it.
  if (!all_sheets_ || index == 0) {
    field_count_ = static_cast<int>(workbook_->CurrentHeader().size());
  }
}

void TExcelReader::ComputeCounts() {
  total_rows_ = all_sheets_ ? workbook_->TotalRowCount() : workbook_->CurrentRowCount();
  int header_rows = 0;
  // With a header in all-sheets mode, one header row per sheet is subtracted: three sheets of 11
  // rows give 33 total rows and 30 records.
  if (HasHeader()) header_rows = all_sheets_ ? static_cast<int>(SheetNames().size()) : 1;
  record_count_ = total_rows_ - header_rows;
}

int TExcelReader::DataRows(int sheet) {
  const auto& counts = workbook_->RowCounts();
  const auto it = counts.find(workbook_->SheetNames().at(static_cast<std::size_t>(sheet)));
  const int rows = it == counts.end() ? 0 : it->second;
  return rows - (HasHeader() ? 1 : 0);
}

int TExcelReader::RowInSheet() {
  // Example: with a header, record 12 in a sheet whose records start at 11 is row 12 - 11 + 1 + 1
  // = 3 of that sheet.
  return RecordIndex() - sheet_start_ + 1 + (HasHeader() ? 1 : 0);
}

void TExcelReader::MoveToRecordSheet() {
  const int last_sheet = static_cast<int>(SheetNames().size()) - 1;
  // This loops because a record can lie several sheets ahead. Example: sheets with 5 and 4 data
  // rows and record 8. Since 8 - 1 + 1 > 5, sheet_start_ becomes 6, and record 8 is the third of
  // the second sheet. The last sheet always stops the loop.
  while (all_sheets_ && sheet_index_ < last_sheet &&
         RecordIndex() - sheet_start_ + 1 > DataRows(sheet_index_)) {
    sheet_start_ += DataRows(sheet_index_);
    ++sheet_index_;
    workbook_->SelectNextSheet();
  }
}

void TExcelReader::GotoIndex(int index) {
  if (index > record_count_) {
    throw Error("Index out range. Index: " + std::to_string(index) +
                ", Total: " + std::to_string(record_count_));
  }
  SetRecordIndex(index);
  sheet_start_ = 1;
  if (!all_sheets_) return;
  // Seeking restarts from the first sheet and walks forward, so any index can be reached from any
  // position.
  sheet_index_ = 0;
  workbook_->SelectSheet(0);
  MoveToRecordSheet();
}

bool TExcelReader::HasNext() {
  // A sheet narrower than the field count ends reading even when records remain.
  return static_cast<int>(workbook_->CurrentHeader().size()) >= field_count_ &&
         RecordIndex() <= record_count_;
}

void TExcelReader::Next() {
  SetRecordIndex(RecordIndex() + 1);
  // Past the last record the sheet move is skipped, so stepping off the end does not advance
  // sheets.
  if (RecordIndex() <= record_count_) MoveToRecordSheet();
}

std::string TExcelReader::FieldName(int index) {
  const auto& header = workbook_->CurrentHeader();
  if (index < 0 || static_cast<std::size_t>(index) >= header.size()) return {};
  return header[static_cast<std::size_t>(index)];
}

std::string TExcelReader::Value(int index) {
  return std::string(workbook_->CellDisplayTextView(RowInSheet(), index + 1));
}

int TExcelReader::FieldCount() {
  return static_cast<int>(workbook_->CurrentHeader().size());
}

std::string TExcelReader::SourceText() {
  return "From File: " + file_name_ + " Sheet " + sheet_option_;
}

}  // namespace vellutab
