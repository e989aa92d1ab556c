#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "excel/native/cell_store.h"
#include "excel/native/cell_variant.h"
#include "excel/native/number_formats.h"
#include "platform/locale_settings.h"

namespace vellutab {

class TNativeWorkbook;

// One worksheet: its name, its cells and the used range computed from them (rows and columns
// from 0, -1 when the sheet holds no non-blank cell).
class TNativeSheet {
 public:
  TNativeSheet(const TNativeWorkbook& workbook, std::string name)
      : workbook_(&workbook), name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  TCellStore& Cells() { return cells_; }
  const TCellStore& Cells() const { return cells_; }

  // Recomputes the used range over the stored cells, blank cells left out.
  void CalcDimensions();
  std::int32_t FirstRow() const { return first_row_; }
  std::int32_t LastRow() const { return last_row_; }
  std::int32_t FirstCol() const { return first_col_; }
  std::int32_t LastCol() const { return last_col_; }

  // Cell values (rows and columns from 0). Plain text shows numbers in general form, display
  // text through the cell's number format; an absent cell gives the empty text and integer 0.
  std::string CellPlainText(std::uint32_t column, std::uint32_t row) const;
  std::string CellDisplayText(std::uint32_t column, std::uint32_t row) const;
  // The display text without a copy: texts are viewed where the workbook keeps them, numbers are
  // rendered into `buffer` (its content replaced). The view lasts until the buffer or the
  // workbook changes.
  std::string_view CellDisplayView(std::uint32_t column, std::uint32_t row,
                                   std::string& buffer) const;
  TCellVariant CellVariant(std::uint32_t column, std::uint32_t row) const;

 private:
  std::string_view TextOf(const TCell& cell, bool display, std::string& buffer) const;

  const TNativeWorkbook* workbook_;
  std::string name_;
  TCellStore cells_;
  std::int32_t first_row_ = -1;
  std::int32_t last_row_ = -1;
  std::int32_t first_col_ = -1;
  std::int32_t last_col_ = -1;
};

enum class TDateSystem : std::uint8_t { d1900, d1904 };

// How a workbook file is read: a compound file (or plain BIFF stream), or a ZIP package.
enum class TWorkbookFileKind : std::uint8_t { Binary, Package };

// A whole workbook in memory: sheets in workbook order, the shared strings, the cell formats (XF)
// with their number-format ids, the number-format table and the date system. The file readers
// fill it through the building operations below.
class TNativeWorkbook {
 public:
  // The locale is the one display texts use; it must outlive the workbook.
  explicit TNativeWorkbook(const LocaleSettings& locale = CurrentLocale());
  ~TNativeWorkbook();

  // Reads the file, replacing earlier content: .xls and .xlm as compound files (or plain BIFF
  // streams), anything else by its first bytes (a ZIP package as an XML workbook, otherwise as a
  // compound file). Raises Error with the reader's message on failure, leaving the workbook empty
  // (nothing read before the failure is kept).
  void LoadFromFile(const std::string& file_name);
  // How LoadFromFile reads the file: .xls and .xlm always as binary workbooks, any other name by
  // its first bytes.
  static TWorkbookFileKind FileKind(const std::string& file_name);
  // Reads a binary workbook from bytes already in memory (compound file or plain BIFF stream).
  void LoadFromBytes(std::vector<std::uint8_t> bytes);

  const std::string& FileName() const { return file_name_; }
  std::size_t SheetCount() const { return sheets_.size(); }
  TNativeSheet& Sheet(std::size_t index) { return *sheets_.at(index); }
  const TNativeSheet& Sheet(std::size_t index) const { return *sheets_.at(index); }

  // Building, for the file readers.
  void Clear();
  TNativeSheet& AddSheet(std::string name);
  std::uint32_t AddSharedString(std::string text);
  void ReserveSharedStrings(std::size_t count) { shared_strings_.reserve(count); }
  void AddCellFormat(int number_format_id) { cell_formats_.push_back(number_format_id); }
  TNumberFormatTable& NumberFormats() { return number_formats_; }
  void SetDateSystem(TDateSystem system) { date_system_ = system; }

  // Reading.
  TDateSystem DateSystem() const { return date_system_; }
  const LocaleSettings& Locale() const { return *locale_; }
  std::size_t SharedStringCount() const { return shared_strings_.size(); }
  // The shared string, or nothing past the table.
  const std::string* SharedString(std::uint32_t index) const;
  // The number-format id of a cell format; 0 (General) for an unknown index.
  int NumberFormatId(std::uint32_t cell_format) const;
  // The number rendered through the cell format's number format (the default cell format 0 when
  // the cell has none).
  std::string DisplayNumber(double value, std::optional<std::uint32_t> cell_format) const;
  // The same, appended to `out`.
  void AppendDisplayNumber(std::string& out, double value,
                           std::optional<std::uint32_t> cell_format) const;
  const TNumberFormatTable& NumberFormats() const { return number_formats_; }
  // True when the cell format shows numbers as dates or times.
  bool IsDateTimeFormat(std::optional<std::uint32_t> cell_format) const {
    return number_formats_.IsDateTimeFormat(NumberFormatId(cell_format.value_or(0)));
  }

 private:
  const LocaleSettings* locale_;
  std::string file_name_;
  std::vector<std::unique_ptr<TNativeSheet>> sheets_;
  std::vector<std::string> shared_strings_;
  std::vector<int> cell_formats_;
  TNumberFormatTable number_formats_;
  TDateSystem date_system_ = TDateSystem::d1900;
};

}  // namespace vellutab
