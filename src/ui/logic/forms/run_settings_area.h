#pragma once

// The run settings of the summary page: which rows to convert, how many errors to allow and where
// the run's log goes.

#include <string>

#include "ui/logic/forms/data_convert_controller.h"

namespace vellutab {

class TConvertRowsSelectOptions;
class TConvertMiscOptions;

class TConvertRowsSelectUIPackage : public TPartUIPackage {
 public:
  std::string_view ClassName() const override { return "TConvertRowsSelectUIPackage"; }
  void Bind(TPageForm& form) override;

  TComboControl* ConvertRows = nullptr;
  TSpinControl* RowCount = nullptr;
  TSpinControl* SkipRows = nullptr;
  TLabelControl* SkipLabel = nullptr;
};

// "All" rows, or "Part": a number of rows after some skipped ones.
class TConvertRowsSelectController : public TDataConvertController {
 public:
  std::string_view ClassName() const override { return "TConvertRowsSelectController"; }
  void InitUI() override;
  void SaveOptions() override;
  void LoadOptions() override;
  void SetOptions(TDataConvertModel* options) override;

 private:
  TConvertRowsSelectUIPackage& Package() const;
  void ShowPartControls(bool part);

  TConvertRowsSelectOptions* options_ = nullptr;
};

class TConvertMiscUIPackage : public TPartUIPackage {
 public:
  std::string_view ClassName() const override { return "TConvertMiscUIPackage"; }
  void Bind(TPageForm& form) override;

  TSpinControl* ErrorsToAllow = nullptr;
  TPathComboControl* LogFile = nullptr;
};

// The error limit and the log file, which must be writable.
class TConvertMiscController : public TDataConvertController {
 public:
  std::string_view ClassName() const override { return "TConvertMiscController"; }
  // The log file gets today's name in the user's data folder; only its dialog changes it.
  void InitUI() override;
  void SaveOptions() override;
  void LoadOptions() override;
  void SetOptions(TDataConvertModel* options) override;

 private:
  TConvertMiscUIPackage& Package() const;
  // Empties the name, with a message, when the file cannot be written.
  void CheckLogFile();

  TConvertMiscOptions* options_ = nullptr;
};

// Why `path` cannot be written (the system's reason); empty when it can. An existing file's
// content stays as it is.
std::string LogFileProblem(const std::string& path);

}  // namespace vellutab
