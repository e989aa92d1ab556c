#include "ui/logic/forms/wizard_pages.h"

#include "ui/logic/forms/folder_choice_area.h"

namespace vellutab {
namespace {

void AddExcelSourceControls(TPageForm& form) {
  form.Add<TLabelControl>("lblDataFile").SetCaption("Open an Excel file");
  form.Add<TPathComboControl>("edtDataFile");
  form.Add<TComboControl>("cbbSheet");
  form.Add<TLabelControl>("lblRows");
  form.Add<TCheckControl>("chkHeader");
  form.Add<TGridControl>("grdSheet");
}

void AddFolderControls(TPageForm& form, const std::string& masks) {
  form.Add<TPathComboControl>("edtDataFolder");
  auto& filter = form.Add<TComboControl>("cbbFilter");
  filter.SetEditable(true);
  filter.SetItems(SplitFileMasks(masks));
  filter.SetItemIndex(filter.Items().empty() ? -1 : 0);
  form.Add<TCheckControl>("chkRecursive");
  form.Add<TLabelControl>("lblFileCount").SetCaption("Files :");
  form.Add<TButtonControl>("btnPreview");
  form.Add<THintControl>("hintPreview");
  form.Add<TLabelControl>("lblFirstFile").SetCaption("First File :");
  form.Add<TCheckControl>("chkMoveFiles");
  form.Add<TPathComboControl>("edtMoveToFolder").SetEnabled(false);
  form.Add<TLabelControl>("lblMoveToFolder").SetCaption("Move To Folder");
}

void AddTargetControls(TPageForm& form) {
  form.Add<TLabelControl>("lblDestSchema").SetCaption("Schema");
  form.Add<TComboControl>("cbbDestSchema");
  form.Add<TComboControl>("cbbDestTable");
  form.Add<TButtonControl>("btnNewTable");
  form.Add<TButtonControl>("btnRefreshTables");
  form.Add<TComboControl>("cbbLoadType");
  form.Add<TLabelControl>("lblUpdateKey").SetCaption("Update Key");
  form.Add<TComboControl>("cbbUpdateKey");
}

void AddUrlControls(TPageForm& form) {
  form.Add<TEditControl>("edtUrl");
  form.Add<TEditControl>("edtSaveToFileName");
  form.Add<TButtonControl>("btnSaveFile");
  form.Add<TButtonControl>("btnStop");
  form.Add<TProgressBarControl>("pbDownload");
  form.Add<TLabelControl>("lblPercent");
  form.Add<TLabelControl>("lblMessage");
  form.Add<TLabelControl>("lblNotice");
}

}  // namespace

TWizardPage::TWizardPage(const std::string& class_name, const std::string& masks)
    : Form(class_name) {
  if (class_name == "TOpenExcelDlg") {
    AddExcelSourceControls(Form);
  } else if (class_name == "TOpenFolderDlg") {
    AddFolderControls(Form, masks);
    BackVisible = false;
  } else if (class_name == "TSetTableDlg") {
    AddTargetControls(Form);
  } else if (class_name == "TOpenUrlDlg") {
    AddUrlControls(Form);
    BackVisible = false;
  } else if (class_name == "TPreviewSummaryDlg") {
    Form.Add<TEditControl>("memSummary");
  }
}

std::string TWizardPage::Caption() const {
  if (StepIndex < 0 || StepIndex >= static_cast<int>(Steps.size())) return {};
  return Steps[static_cast<std::size_t>(StepIndex)].first;
}

}  // namespace vellutab
