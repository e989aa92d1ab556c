/*
 * Builds each import-wizard page's form from its class name by adding named controls through
 * TPageForm::Add and setting the few captions and starting states they need. The TWizardPage
 * constructor picks one Add helper by the class name and sets the page's flags; a class name it
 * does not list gets an empty form with the default flags. Caption reads the page's own step from
 * Steps by StepIndex, which callers fill after construction.
 */
#include "ui/logic/forms/wizard_pages.h"

#include "ui/logic/forms/folder_choice_area.h"

namespace vellutab {
namespace {

// Only the label gets a caption here; the sheet combo, the row label and the grid start empty.
void AddExcelSourceControls(TPageForm& form) {
  form.Add<TLabelControl>("lblDataFile").SetCaption("Open an Excel file");
  form.Add<TPathComboControl>("edtDataFile");
  form.Add<TComboControl>("cbbSheet");
  form.Add<TLabelControl>("lblRows");
  form.Add<TCheckControl>("chkHeader");
  form.Add<TGridControl>("grdSheet");
}

// `masks` is the text SplitFileMasks turns into the filter's items.
void AddFolderControls(TPageForm& form, const std::string& masks) {
  form.Add<TPathComboControl>("edtDataFolder");
  auto& filter = form.Add<TComboControl>("cbbFilter");
  filter.SetEditable(true);
  filter.SetItems(SplitFileMasks(masks));
  // An empty mask list leaves the filter without a selection (-1); otherwise the first mask is
  // selected, for example index 0 of two masks.
  filter.SetItemIndex(filter.Items().empty() ? -1 : 0);
  form.Add<TCheckControl>("chkRecursive");
  form.Add<TLabelControl>("lblFileCount").SetCaption("Files :");
  form.Add<TButtonControl>("btnPreview");
  form.Add<THintControl>("hintPreview");
  form.Add<TLabelControl>("lblFirstFile").SetCaption("First File :");
  form.Add<TCheckControl>("chkMoveFiles");
  // The folder to move files to starts disabled and nothing in this file enables it.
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
  form.Add<TEditGridControl>("grdFields");
  form.Add<TButtonControl>("btnSelectAll");
  form.Add<TButtonControl>("btnSelectNone");
}

void AddSummaryControls(TPageForm& form) {
  form.Add<TEditControl>("memSummary");
  form.Add<TGridControl>("grdPreview");
  form.Add<TComboControl>("cbbConvertRows");
  form.Add<TSpinControl>("edtConvertRows");
  form.Add<TLabelControl>("lblSkipRows").SetCaption("Skip Rows");
  form.Add<TSpinControl>("edtSkipRows");
  form.Add<TSpinControl>("edtErrorsToAllow");
  form.Add<TPathComboControl>("edtLogFile");
}

// The prefix goes into the label names: "" gives lblNotify, lblPercent and lblMessage, and "Batch"
// gives lblBatchNotify, lblBatchPercent and lblBatchMessage; the bar's name is passed separately.
void AddProgressBlock(TPageForm& form, const std::string& prefix, const std::string& bar) {
  form.Add<TLabelControl>("lbl" + prefix + "Notify");
  form.Add<TProgressControl>(bar);
  form.Add<TLabelControl>("lbl" + prefix + "Percent");
  form.Add<TLabelControl>("lbl" + prefix + "Message");
}

// Stop and View start disabled, while Back, Close and Save Config start enabled.
void AddRunControls(TPageForm& form, bool batch) {
  AddProgressBlock(form, "", "pbConvert");
  // Only the all-files run page gets the second block, so TOutputAllDlg has both pbConvert and
  // pbBatch and TOutputDlg only pbConvert.
  if (batch) AddProgressBlock(form, "Batch", "pbBatch");
  form.Add<TMemoControl>("memOutput");
  form.Add<TButtonControl>("btnBack");
  form.Add<TButtonControl>("btnStop").SetEnabled(false);
  form.Add<TButtonControl>("btnClose");
  form.Add<TButtonControl>("btnSaveConfig");
  form.Add<TButtonControl>("btnView").SetEnabled(false);
}

void AddUrlControls(TPageForm& form) {
  form.Add<TEditControl>("edtUrl");
  form.Add<TEditControl>("edtSaveToFileName");
  form.Add<TButtonControl>("btnSaveFile");
  form.Add<TButtonControl>("btnStop");
  form.Add<TProgressControl>("pbDownload");
  form.Add<TLabelControl>("lblPercent");
  form.Add<TLabelControl>("lblMessage");
  form.Add<TLabelControl>("lblNotice");
}

}  // namespace

// Each branch compares the whole class name, so a name with another case or spelling matches no
// branch and leaves the form empty.
TWizardPage::TWizardPage(const std::string& class_name, const std::string& masks)
    : Form(class_name) {
  if (class_name == "TOpenExcelDlg") {
    AddExcelSourceControls(Form);
  } else if (class_name == "TOpenFolderDlg") {
    AddFolderControls(Form, masks);
    // The folder page and the URL page are entry pages, so their Back button is hidden.
    BackVisible = false;
  } else if (class_name == "TSetTableDlg") {
    AddTargetControls(Form);
  } else if (class_name == "TOpenUrlDlg") {
    AddUrlControls(Form);
    BackVisible = false;
  } else if (class_name == "TPreviewSummaryDlg") {
    AddSummaryControls(Form);
  } else if (class_name == "TOutputDlg" || class_name == "TOutputAllDlg") {
    AddRunControls(Form, class_name == "TOutputAllDlg");
    // Both run pages set OwnButtons, and the flag does not depend on the batch block.
    OwnButtons = true;
  }
}

std::string TWizardPage::Caption() const {
  // The default StepIndex of -1 and any index past the end give an empty caption; with three steps
  // and StepIndex 2 the third step's caption is returned.
  if (StepIndex < 0 || StepIndex >= static_cast<int>(Steps.size())) return {};
  return Steps[static_cast<std::size_t>(StepIndex)].first;
}

}  // namespace vellutab
