/*
 * Builds the OLE DB connection text for a workbook and fails every open, because no provider
 * exists here. The text is logged first, so the attempted connection still appears in the log.
 */
#include "excel/ado_excel_object.h"

#include "log/log.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace vellutab {

std::string TAdoExcelObject::ConnectionString(const std::string& file_name) {
  const std::string extension = text::LowerCase(paths::ExtractFileExt(file_name));
  constexpr const char* kAce = "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=";
  std::string prefix = kAce;
  std::string properties;
  // The three newer extensions use the ACE provider, each with its own property text. Every other
  // extension, including .xls or none, uses Jet 4.0 with Excel 8.0.
  if (extension == ".xlsx") {
    properties = "Excel 12.0 Xml;HDR=NO;IMEX=1";
  } else if (extension == ".xlsb") {
    properties = "Excel 12.0;HDR=NO;IMEX=1";
  } else if (extension == ".xlsm") {
    properties = "Excel 12.0 Macro;HDR=NO;IMEX=1";
  } else {
    prefix = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";
    properties = "Excel 8.0;HDR=NO;IMEX=1";
  }
  return prefix + file_name + ";Extended Properties=\"" + properties + "\"";
}

void TAdoExcelObject::OpenWorkbook() {
  GetLogger().Debug("ConnectionString: " + ConnectionString(FileName()));
  throw Error("OLE DB provider is not available on this system. Excel file: " + FileName());
}

}  // namespace vellutab
