#pragma once

#include <string>

#include "excel/excel_reader.h"

namespace vellutab {

class TNativeExcelObject;
class TValuesExcelObject;

// The Excel reader the source options create: it owns a values object (the part OLE DB plays
// where Office is installed) and a display-text object, chooses per workbook which to try first
// and falls back to the other when loading fails. The values object goes first unless config.ini
// asks for the display texts first.
class TAdaptiveExcelReader : public TExcelReader {
 public:
  TAdaptiveExcelReader();
  ~TAdaptiveExcelReader() override;

  void LoadWorkbook(const std::string& file_name) override;
  std::string_view ClassName() const override { return "TAdaptiveExcelReader"; }

 private:
  std::unique_ptr<TValuesExcelObject> values_;
  std::unique_ptr<TNativeExcelObject> native_;
};

// The architectures and Excel version that decide the first path, as logged.
struct TOfficeArchitecture {
  std::string OsArch;
  std::string AppArch;
  std::string ProgramArch;  // of the Office program whose path the settings record
  std::string ProgramVersion;
};

// Reads the architecture facts; `path_value` is "ExcelPath" or "AccessPath" under the program's
// settings key (created empty when missing).
TOfficeArchitecture ReadOfficeArchitecture(const std::string& path_value);

// The facts for reading workbooks. Here the values reader built into this program stands where an
// installed Excel would: its program is this executable, with its architecture and version.
TOfficeArchitecture ReadExcelArchitecture();

// OLE DB goes first when an Excel version is known and either the system is 32-bit or the
// program and Excel have the same architecture.
bool UseAdoFirst(const TOfficeArchitecture& facts);

// A hint for the exception report when an Access error suggests a missing database engine.
class TOfficeVersionSolution {
 public:
  // Looks at an error message; only messages about ".mdb", ".accdb" or "Cannot create ODBC alias"
  // can give a hint.
  void Analyze(const std::string& message, const TOfficeArchitecture& access);

  std::string Message;
  std::string EngineLabel;
  std::string Hint;
  std::string HintKind;
};

}  // namespace vellutab
