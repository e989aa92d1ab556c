#pragma once

#include <memory>
#include <optional>

#include "excel/native/excel_object.h"
#include "excel/native/workbook.h"
#include "platform/files.h"
#include "platform/locale_settings.h"

namespace vellutab {

// The workbook access contract over the program's own reader; it owns its workbook.
class TNativeExcelObject : public TExcelObject {
 public:
  explicit TNativeExcelObject(const LocaleSettings& locale = CurrentLocale());
  ~TNativeExcelObject() override;

  // Raises Error "Can not read file "<name>" as Excel file: " + the reader's message.
  void OpenWorkbook() override;
  bool IsEmptySheet(int sheet) override;
  void ReadSheetNames() override;
  std::int32_t ReadRowCount(int sheet) override;
  std::vector<std::string> ReadHeader(int sheet) override;
  void SelectSheet(int sheet) override;
  void OpenSheet() override {}
  void CloseSheet() override {}
  TCellVariant CellVariant(std::int32_t row, std::int32_t column) override;
  std::string CellText(std::int32_t row, std::int32_t column) override;
  std::string CellDisplayText(std::int32_t row, std::int32_t column) override;
  // Texts viewed where the workbook keeps them, numbers rendered into one buffer of the object.
  std::string_view CellDisplayTextView(std::int32_t row, std::int32_t column) override;

  const TNativeWorkbook& Workbook() const { return *workbook_; }

 protected:
  // Reads the file named by FileName() unless the workbook already holds it unchanged; failures
  // of the reader pass through with its own message.
  void ReadWorkbookFile();
  // The workbook sheet behind a listed sheet; null when there is none.
  TNativeSheet* ListedSheet(int sheet) const;
  // The current sheet, looked up once per selection.
  const TNativeSheet* Current();

 private:
  std::unique_ptr<TNativeWorkbook> workbook_;
  const TNativeSheet* current_ = nullptr;
  bool current_known_ = false;
  std::string display_buffer_;
  // The version of the file the workbook was read from; nothing when it must be read again.
  std::optional<files::FileVersion> loaded_version_;
};

}  // namespace vellutab
