#pragma once

// The workbook area of the wizards: the data file, its sheets, the header check box and a
// preview of the first rows. The 1 To 1 source page edits the file; the N To 1 first-file page
// shows the first file of the folder with the file box disabled.

#include <memory>
#include <string>

#include "ui/logic/forms/data_convert_controller.h"

namespace vellutab {

class TAdaptiveExcelReader;
class TExcelSourceOptions;

inline constexpr std::string_view kSetType1To1 = "SetType1To1";

class TExcelSourceUIPackage : public TPartUIPackage {
 public:
  std::string_view ClassName() const override { return "TExcelSourceUIPackage"; }
  explicit TExcelSourceUIPackage(std::string set_type = std::string(kSetType1To1))
      : set_type_(std::move(set_type)) {}
  // The data-file edit and its label must be there for a 1 To 1 page only.
  void Bind(TPageForm& form) override;

  TPathComboControl* DataFile = nullptr;  // absent on a first-file page without one
  TLabelControl* DataFileLabel = nullptr;
  TComboControl* Sheet = nullptr;
  TLabelControl* Rows = nullptr;
  TCheckControl* Header = nullptr;
  TGridControl* Grid = nullptr;

 private:
  std::string set_type_;
};

class TExcelSourceView : public TDataConvertView {
 public:
  // The controls belong to the package's page.
  explicit TExcelSourceView(TExcelSourceUIPackage& package);
  ~TExcelSourceView() override;

  // With the file box enabled: a file that is named and exists.
  bool CheckView() override;

  // Clears the page, then lists the workbook's sheets ("All" first) and shows the first sheet.
  void OpenDataFile(const std::string& file_name);
  // Selects a stored sheet: "Data" also matches "Data$" and "Data$" matches "Data".
  void SelectSheet(const std::string& sheet);
  // Sets the stored header flag and refreshes the preview.
  void SetHeader(bool header);
  std::string DataFileName() const;
  std::string SheetText() const;
  bool Header() const;

 private:
  void ClearPage();
  void SheetChanged();
  void HeaderClicked();
  void RefreshPreview();

  TExcelSourceUIPackage& package_;
  std::unique_ptr<TAdaptiveExcelReader> reader_;
  std::string file_name_;  // the workbook on the page (the edit may be absent)
};

class TExcelSourceController : public TDataConvertController {
 public:
  std::string_view ClassName() const override { return "TExcelSourceController"; }
  void InitUI() override;
  void SaveOptions() override;
  void LoadOptions() override;
  void SetOptions(TDataConvertModel* options) override;
  // Opens the given workbook on the page.
  void SetDataFileName(const std::string& file_name);

  TExcelSourceView& ExcelView() const { return static_cast<TExcelSourceView&>(*View()); }

 private:
  TExcelSourceOptions* options_ = nullptr;
};

}  // namespace vellutab
