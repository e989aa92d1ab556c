#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "excel/native/cell_variant.h"

namespace vellutab {

// Access to one workbook: opening it, listing its sheets with their row counts and first rows,
// and reading cells of the current sheet. Rows and columns of the cell operations count from 1.
class TExcelObject {
 public:
  virtual ~TExcelObject() = default;

  // Clears the sheet list and both dictionaries, stores the file name, opens the workbook and
  // builds the sheet index: names, row counts, header texts, then drops empty sheets from the
  // list (their dictionary entries stay). Failures of the workbook pass through.
  void Load(const std::string& file_name);

  void SelectNextSheet() { SelectSheet(current_sheet_ + 1); }
  const std::string& CurrentSheetName() const;
  // Header texts / row count of the current sheet, looked up by its name.
  const std::vector<std::string>& CurrentHeader() const;
  std::int32_t CurrentRowCount() const;
  // True when any text of the current header, upper-cased, ends with "ID", "NAME" or "DATE".
  bool FirstRowLooksLikeHeader() const;

  const std::string& FileName() const { return file_name_; }
  int CurrentSheet() const { return current_sheet_; }
  const std::vector<std::string>& SheetNames() const { return sheet_names_; }
  // Index of the name in the sheet list, letter case ignored; -1 when absent.
  int IndexOfSheet(const std::string& name) const;
  std::int32_t TotalRowCount() const { return total_row_count_; }
  const std::map<std::string, std::int32_t>& RowCounts() const { return row_counts_; }
  const std::map<std::string, std::vector<std::string>>& HeaderTexts() const {
    return header_texts_;
  }

  // Slots, in this order.
  virtual void OpenWorkbook() = 0;
  virtual bool IsEmptySheet(int sheet) = 0;
  virtual void ReadSheetNames() = 0;
  virtual void FilterSheetNames() {}
  virtual std::int32_t ReadRowCount(int sheet) = 0;
  virtual std::vector<std::string> ReadHeader(int sheet) = 0;
  virtual void SelectSheet(int sheet) = 0;
  virtual void OpenSheet() = 0;
  virtual void CloseSheet() = 0;
  virtual TCellVariant CellVariant(std::int32_t row, std::int32_t column) = 0;
  virtual std::string CellText(std::int32_t row, std::int32_t column) = 0;
  virtual std::string CellDisplayText(std::int32_t row, std::int32_t column) = 0;
  // The display text as a view that lasts until the next call on this object; readers going
  // through every cell use it to spare a string per cell. By default a copy of CellDisplayText
  // kept in the object.
  virtual std::string_view CellDisplayTextView(std::int32_t row, std::int32_t column);

 protected:
  std::vector<std::string>& MutableSheetNames() { return sheet_names_; }
  void SetCurrentSheet(int sheet) { current_sheet_ = sheet; }

 private:
  std::string file_name_;
  int current_sheet_ = 0;
  std::vector<std::string> sheet_names_;
  std::int32_t total_row_count_ = 0;
  std::map<std::string, std::int32_t> row_counts_;
  std::map<std::string, std::vector<std::string>> header_texts_;
  std::string view_text_;
};

}  // namespace vellutab
