#pragma once

#include <string>

#include "excel/native/excel_object.h"

namespace vellutab {

// Reading workbooks through the Windows OLE DB providers for Excel. Those providers do not exist
// here, so opening a workbook always fails; the connection text is still built as the providers
// expect it.
class TAdoExcelObject : public TExcelObject {
 public:
  // The connection text for a workbook, chosen by its extension (letter case ignored).
  static std::string ConnectionString(const std::string& file_name);

  // False: there is no provider on this system.
  static bool IsAvailable() { return false; }

  // Raises "OLE DB provider is not available on this system. Excel file: <file>".
  void OpenWorkbook() override;
  bool IsEmptySheet(int) override { return true; }
  void ReadSheetNames() override {}
  std::int32_t ReadRowCount(int) override { return 0; }
  std::vector<std::string> ReadHeader(int) override { return {}; }
  void SelectSheet(int sheet) override { SetCurrentSheet(sheet); }
  void OpenSheet() override {}
  void CloseSheet() override {}
  TCellVariant CellVariant(std::int32_t, std::int32_t) override { return {}; }
  std::string CellText(std::int32_t, std::int32_t) override { return {}; }
  std::string CellDisplayText(std::int32_t, std::int32_t) override { return {}; }
};

}  // namespace vellutab
