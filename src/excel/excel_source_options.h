#pragma once

#include <string>

#include "model/source_options.h"

namespace vellutab {

class TExcelReader;

// A source that is one file, given by its path and optionally by the address it is fetched from.
class TFileSourceOptions : public TSourceOptions {
 public:
  // The base keys, then "SourceFile" and "SourceUrl".
  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  // The base keys, the data file ("SourceFile", else the older "DataFile") and "SourceUrl"; a
  // command-line run then fetches the workbook from its address.
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  // In command-line runs a source with an address is fetched again before it is read.
  void BeforePrepare() override;
  // Selects every column, names them in the table structure and infers their field types.
  void ResetColumns() override;
  // The address when there is one, else the data file.
  std::string SourceName() override;
  std::string SourceFileName() override;
  void SetDataFile(const std::string& path) override;
  // "url" (any letter case) sets the address; other names are ignored.
  void SetParam(const std::string& name, const std::string& value) override;
  // "url": the address; "datafile": the data file; other names leave `value` as it is.
  void GetParam(const std::string& name, std::string& value) override;
  virtual std::string GetDataFile();

  std::string SourceFile;
  std::string SourceUrl;
  std::string FileTitle;     // the data file's name without folder and extension
  std::string ProposedName;  // the destination table name to propose
};

// A workbook source: the sheet to read (or "ALL") and whether its first row holds the names.
class TExcelSourceOptions : public TFileSourceOptions {
 public:
  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::unique_ptr<TDataReader> CreateDataReader() override;
  // Hands the file, sheet and header flag to the reader.
  void ConfigDataReader() override;
  bool HasHeader() override { return Header; }
  // The address, or the data file followed by " sheet: " and the sheet when one is set.
  std::string SourceName() override;
  std::string_view ClassName() const override { return "TExcelSourceOptions"; }

  // Sets the sheet; unless it is "ALL", the proposed table name becomes the sheet name without "$".
  void SetSheet(const std::string& value);
  TExcelReader& ExcelReader();

  std::string Sheet;
  bool Header = false;
};

// A sheet value as read from a session file, unquoted once more.
std::string UnquoteSheet(const std::string& value);

}  // namespace vellutab
