#pragma once

#include <string>

#include "model/data_convert_model.h"

namespace vellutab {

// Which rows of each item are converted.
class TConvertRowsSelectOptions : public TDataConvertModel {
 public:
  // Only "Part", in any letter case, restricts the rows.
  bool RestrictsRows() const;

  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string_view ClassName() const override { return "TConvertRowsSelectOptions"; }

  std::string LoadRowsType;  // "All" or "Part"; empty when new
  int LoadRows = 0;
  int SkipRows = 0;
};

// The error limit and the log file of interactive runs.
class TConvertMiscOptions : public TDataConvertModel {
 public:
  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string_view ClassName() const override { return "TConvertMiscOptions"; }

  int ErrorsToAllow = 0;  // 0 or less: no limit; 50 when a session file lacks the key
  std::string LogFile;
};

}  // namespace vellutab
