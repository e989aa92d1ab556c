#pragma once

// The pages of the import wizards as their controllers see them: each page's form with the
// controls its class has, its step list, and where "Back", "Next" and closing lead.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/logic/forms/page_form.h"

namespace vellutab {

class TWizardPage {
 public:
  // A page of the class `class_name` ("TOpenExcelDlg", "TOpenFolderDlg", "TSetTableDlg",
  // "TPreviewSummaryDlg", "TOutputDlg", "TOutputAllDlg") with that class's controls. `masks` are
  // the folder page's file masks.
  explicit TWizardPage(const std::string& class_name, const std::string& masks = "");

  const std::string& ClassName() const { return Form.Name(); }
  // The window caption: the name of the page's own step.
  std::string Caption() const;

  TPageForm Form;
  bool Visible = false;
  bool BackVisible = true;
  bool NextEnabled = true;
  // The run pages have their own buttons instead of "Back", "Next" and "Cancel".
  bool OwnButtons = false;
  std::vector<std::pair<std::string, std::string>> Steps;  // caption, comment
  int StepIndex = -1;

  std::function<void(TWizardPage&)> OnBack;
  std::function<void(TWizardPage&)> OnNext;
  std::function<void(TWizardPage&)> OnPageClose;
};

}  // namespace vellutab
