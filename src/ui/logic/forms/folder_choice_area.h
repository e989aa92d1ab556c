#pragma once

// The folder area of the N To 1 wizard: the folder, the file mask, sub-folders, the files a
// "Preview" finds, and where loaded files are moved.

#include <string>
#include <vector>

#include "excel/folder_choice_options.h"
#include "ui/logic/forms/data_convert_controller.h"

namespace vellutab {

class TFolderChoiceUIPackage : public TPartUIPackage {
 public:
  std::string_view ClassName() const override { return "TFolderChoiceUIPackage"; }
  void Bind(TPageForm& form) override;

  TPathComboControl* DataFolder = nullptr;
  TComboControl* Filter = nullptr;
  TCheckControl* Recursive = nullptr;
  TLabelControl* FileCount = nullptr;
  TButtonControl* Preview = nullptr;
  THintControl* PreviewHint = nullptr;
  TCheckControl* MoveFiles = nullptr;
  TPathComboControl* MoveToFolder = nullptr;
  TLabelControl* MoveToFolderLabel = nullptr;
  TLabelControl* FirstFile = nullptr;  // optional
};

class TFolderChoiceView : public TDataConvertView {
 public:
  explicit TFolderChoiceView(TFolderChoiceUIPackage& package);

  bool CheckView() override;
  // Lists the folder's files matching the filter; tells the listener when some were found.
  void PreviewClick();
  // Shows the file count and first file that a loaded session's options report.
  void ShowResult(int count, const std::string& first_file);
  const TFolderScanner& Scanner() const { return scanner_; }

 private:
  void ResetResult();

  TFolderChoiceUIPackage& package_;
  TFolderScanner scanner_;
  bool scanned_ = false;
};

class TFolderChoiceController : public TDataConvertController {
 public:
  std::string_view ClassName() const override { return "TFolderChoiceController"; }
  void InitUI() override;
  void SaveOptions() override;
  void LoadOptions() override;
  void SetOptions(TDataConvertModel* options) override;

  TFolderChoiceView& FolderView() const { return static_cast<TFolderChoiceView&>(*View()); }

 private:
  TFolderChoiceOptions* options_ = nullptr;
};

// The masks a folder page offers, split at ";" (double quotes group): "*.xls;*.xlsx" gives
// "*.xls" and "*.xlsx".
std::vector<std::string> SplitFileMasks(const std::string& masks);

}  // namespace vellutab
