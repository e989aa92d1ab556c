#pragma once

#include <memory>
#include <string>
#include <vector>

#include "excel/file_reader.h"
#include "excel/native/excel_object.h"

namespace vellutab {

// Reads one sheet of a workbook, or all of its sheets one after the other, as records of text:
// every value is the cell's displayed text. Rows and sheets are those of the workbook object.
class TExcelReader : public TFileReader {
 public:
  // The reader reads through `workbook`, which it owns.
  explicit TExcelReader(std::unique_ptr<TExcelObject> workbook);

  // " Sheet <name without $> Row <row within the sheet>".
  std::string PositionText() override;
  // Loads the workbook, selects the sheet of the sheet option and opens it.
  void Open() override;
  void Close() override;
  // Raises "Index out range. Index: <n>, Total: <record count>" beyond the last record.
  void GotoIndex(int index) override;
  bool HasNext() override;
  void Next() override;
  // The first row's text of the column, whether or not the first row is a header.
  std::string FieldName(int index) override;
  std::string Value(int index) override;
  int RecordCount() override { return record_count_; }
  int FieldCount() override;
  // "From File: <file> Sheet <sheet option>".
  std::string SourceText() override;
  std::string_view ClassName() const override { return "TExcelReader"; }
  bool LogsFileHead() override { return false; }
  bool CountsLines() override { return false; }
  virtual void LoadWorkbook(const std::string& file_name);

  // The sheet to read: "ALL" (any case), a name (with or without OLE DB's trailing "$") or empty
  // for the first sheet.
  void SetSheet(const std::string& name) { sheet_option_ = name; }
  const std::string& SheetOption() const { return sheet_option_; }
  // Loads the workbook and tells whether it lists the sheet (letter case ignored).
  bool HasSheet(const std::string& name);
  // Loads the workbook and takes its first sheet.
  void UseFirstSheet();
  // Selects the sheet for the name as Open does; raises "No sheet in <file>" or
  // "No Sheet "<name>" in <file>".
  void SelectSheetByOption(const std::string& name);
  const std::vector<std::string>& SheetNames() const;
  bool FirstRowLooksLikeHeader() const;

 protected:
  // The object cell access goes through.
  TExcelObject& Workbook() { return *workbook_; }
  void SetWorkbook(TExcelObject* workbook) { workbook_ = workbook; }

 private:
  void SelectSheet(int index);
  void ComputeCounts();
  // Data rows of a listed sheet: its rows without the header row when there is one.
  int DataRows(int sheet);
  // Moves on to the sheets that hold the current record.
  void MoveToRecordSheet();
  int RowInSheet();

  std::unique_ptr<TExcelObject> owned_workbook_;
  TExcelObject* workbook_ = nullptr;
  std::string sheet_option_;
  int sheet_index_ = 0;
  bool all_sheets_ = false;
  int field_count_ = 0;
  int record_count_ = 0;
  int total_rows_ = 0;
  int sheet_start_ = 1;  // record number of the current sheet's first record
};

}  // namespace vellutab
