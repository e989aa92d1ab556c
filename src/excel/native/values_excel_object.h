#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "excel/native/native_excel_object.h"
#include "excel/native/row_text_prefetch.h"

namespace vellutab {

// The workbook access contract with cell values instead of display texts, over the program's own
// workbook readers. A cell is typed (empty, text, number, date-time, boolean, error) and its text
// is the value's: a number's general text whatever its number format ("78.07%" gives 0.7807), a
// number whose format is a date or time format the locale's short date with the long time unless
// it is a whole day, a boolean "True" or "False", an error its text ("#N/A"). The display text is
// that same text. It plays the part the OLE DB path has on systems with Office.
//
// A sheet read row after row, as a load reads it, has the texts of the rows ahead worked out on a
// second thread (TRowTextPrefetch) while the rows before them are converted; a reader that goes
// faster than that thread reads the rest of the sheet itself.
class TValuesExcelObject : public TNativeExcelObject {
 public:
  explicit TValuesExcelObject(const LocaleSettings& locale = CurrentLocale());
  ~TValuesExcelObject() override;
  TValuesExcelObject(const TValuesExcelObject&) = delete;
  TValuesExcelObject& operator=(const TValuesExcelObject&) = delete;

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
  void SelectSheet(int sheet) override;
  void CloseSheet() override;
  TCellVariant CellVariant(std::int32_t row, std::int32_t column) override;
  std::string CellText(std::int32_t row, std::int32_t column) override;
  std::string CellDisplayText(std::int32_t row, std::int32_t column) override;
  // The value text, viewed where the workbook keeps texts, numbers written into one buffer.
  std::string_view CellDisplayTextView(std::int32_t row, std::int32_t column) override;

 private:
  // Stops the prefetch and forgets how the sheet was read: another workbook or sheet follows.
  void StartReadingAfresh();
  // Notes a read of `row`'s first column and starts the prefetch once rows are read one after
  // the other and enough of them remain.
  void FollowReading(const TNativeSheet* sheet, std::int32_t row);

  std::string buffer_;
  std::unique_ptr<TRowTextPrefetch> prefetch_;
  bool prefetch_gave_up_ = false;  // it fell behind on this sheet
  std::int32_t last_row_read_ = 0;
  int rows_in_order_ = 0;
};

}  // namespace vellutab
