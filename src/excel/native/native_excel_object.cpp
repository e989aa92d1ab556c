#include "excel/native/native_excel_object.h"

#include "platform/error.h"
#include "platform/files.h"

namespace vellutab {
namespace {

// Cell numbers from 1 as stored indexes from 0; nothing for numbers below 1.
bool ToIndex(std::int32_t one_based, std::uint32_t& index) {
  if (one_based < 1) return false;
  index = static_cast<std::uint32_t>(one_based - 1);
  return true;
}

}  // namespace

TNativeExcelObject::TNativeExcelObject(const LocaleSettings& locale)
    : workbook_(std::make_unique<TNativeWorkbook>(locale)) {}

TNativeExcelObject::~TNativeExcelObject() = default;

void TNativeExcelObject::OpenWorkbook() {
  try {
    ReadWorkbookFile();
  } catch (const std::exception& e) {
    throw Error("Can not read file \"" + FileName() + "\" as Excel file: " + e.what());
  }
}

void TNativeExcelObject::ReadWorkbookFile() {
  current_known_ = false;
  // A conversion opens its workbook up to three times (structure when the session is read, again
  // when the conversion is prepared, then for the rows); the file is parsed again only when it
  // has changed in between.
  const auto version = files::VersionOf(FileName());
  if (version && version == loaded_version_ && workbook_->FileName() == FileName()) return;
  loaded_version_.reset();
  workbook_->LoadFromFile(FileName());
  loaded_version_ = version;
}

TNativeSheet* TNativeExcelObject::ListedSheet(int sheet) const {
  // Listed sheets keep the workbook's names; the list may have lost empty sheets, so look the
  // name up instead of trusting the position.
  const auto& names = SheetNames();
  if (sheet < 0 || static_cast<std::size_t>(sheet) >= names.size()) return nullptr;
  const std::string& name = names[static_cast<std::size_t>(sheet)];
  for (std::size_t i = 0; i < workbook_->SheetCount(); ++i) {
    if (workbook_->Sheet(i).Name() == name) return &workbook_->Sheet(i);
  }
  return nullptr;
}

bool TNativeExcelObject::IsEmptySheet(int sheet) {
  const auto& names = SheetNames();
  const auto it = RowCounts().find(names.at(static_cast<std::size_t>(sheet)));
  return it == RowCounts().end() || it->second == 0;
}

void TNativeExcelObject::ReadSheetNames() {
  for (std::size_t i = 0; i < workbook_->SheetCount(); ++i) {
    MutableSheetNames().push_back(workbook_->Sheet(i).Name());
  }
}

std::int32_t TNativeExcelObject::ReadRowCount(int sheet) {
  TNativeSheet* target = ListedSheet(sheet);
  if (target == nullptr) return 0;
  target->CalcDimensions();
  return target->LastRow() + 1;
}

std::vector<std::string> TNativeExcelObject::ReadHeader(int sheet) {
  std::vector<std::string> header;
  const TNativeSheet* target = ListedSheet(sheet);
  if (target == nullptr) return header;
  for (std::int32_t col = 0; col <= target->LastCol(); ++col) {
    header.push_back(target->CellPlainText(static_cast<std::uint32_t>(col), 0));
  }
  return header;
}

void TNativeExcelObject::SelectSheet(int sheet) {
  SetCurrentSheet(sheet);
  current_known_ = false;
}

const TNativeSheet* TNativeExcelObject::Current() {
  // Opening a workbook and selecting a sheet forget the answer; loading calls no cell operation
  // between opening and dropping empty sheets, so the list is settled when this runs.
  if (!current_known_) {
    current_ = ListedSheet(CurrentSheet());
    current_known_ = true;
  }
  return current_;
}

TCellVariant TNativeExcelObject::CellVariant(std::int32_t row, std::int32_t column) {
  std::uint32_t r = 0, c = 0;
  const TNativeSheet* sheet = Current();
  if (sheet == nullptr || !ToIndex(row, r) || !ToIndex(column, c)) return std::int32_t{0};
  return sheet->CellVariant(c, r);
}

std::string TNativeExcelObject::CellText(std::int32_t row, std::int32_t column) {
  std::uint32_t r = 0, c = 0;
  const TNativeSheet* sheet = Current();
  if (sheet == nullptr || !ToIndex(row, r) || !ToIndex(column, c)) return {};
  return sheet->CellPlainText(c, r);
}

std::string TNativeExcelObject::CellDisplayText(std::int32_t row, std::int32_t column) {
  return std::string(CellDisplayTextView(row, column));
}

std::string_view TNativeExcelObject::CellDisplayTextView(std::int32_t row, std::int32_t column) {
  std::uint32_t r = 0, c = 0;
  const TNativeSheet* sheet = Current();
  if (sheet == nullptr || !ToIndex(row, r) || !ToIndex(column, c)) return {};
  return sheet->CellDisplayView(c, r, display_buffer_);
}

}  // namespace vellutab
