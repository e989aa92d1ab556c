#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "excel/native/native_excel_object.h"

namespace vellutab {

// The workbook access contract with cell values instead of display texts, over the program's own
// workbook readers. A cell is typed (empty, text, number, date-time, boolean, error) and its text
// is the value's: a number's general text whatever its number format ("78.07%" gives 0.7807), a
// number whose format is a date or time format the locale's short date with the long time unless
// it is a whole day, a boolean "True" or "False", an error its text ("#N/A"). The display text is
// that same text. It plays the part the OLE DB path has on systems with Office.
class TValuesExcelObject : public TNativeExcelObject {
 public:
  explicit TValuesExcelObject(const LocaleSettings& locale = CurrentLocale());

  // What opens the workbook, as the "ConnectionString: " log line gives it.
  static std::string ConnectionString(const std::string& file_name);

  // Logs the connection text, then reads the workbook. Raises Error: the reader's message +
  // ". Excel file: " + the file name.
  void OpenWorkbook() override;
  // The first listed sheet is empty without rows; any other when it has at most two rows and no
  // more header texts than the first.
  bool IsEmptySheet(int sheet) override;
  // The value texts of row 1.
  std::vector<std::string> ReadHeader(int sheet) override;
  TCellVariant CellVariant(std::int32_t row, std::int32_t column) override;
  std::string CellText(std::int32_t row, std::int32_t column) override;
  std::string CellDisplayText(std::int32_t row, std::int32_t column) override;
  // The value text, viewed where the workbook keeps texts, numbers written into one buffer.
  std::string_view CellDisplayTextView(std::int32_t row, std::int32_t column) override;

 private:
  std::string buffer_;
};

}  // namespace vellutab
