/*
 * Binds the folder page's controls and keeps a scan of the chosen folder in step with them. The
 * view's scanner is filled only by PreviewClick. Any change to the folder, the mask or the
 * sub-folder choice clears the scan through ResetResult, and CheckView scans again on demand
 * before it lets the page pass. The controller copies the controls to and from
 * TFolderChoiceOptions; on load it shows the count and first file that the options report instead
 * of scanning. SplitFileMasks splits a filter list into single masks.
 */
#include "ui/logic/forms/folder_choice_area.h"

#include "platform/files.h"
#include "platform/program_config.h"
#include "platform/text.h"
#include "ui/logic/forms/user_messages.h"

namespace vellutab {

// Every control except lblFirstFile must exist on the form; otherwise Find raises an error that
// names the missing control and the form.
void TFolderChoiceUIPackage::Bind(TPageForm& form) {
  TPartUIPackage::Bind(form);
  DataFolder = &form.Find<TPathComboControl>("edtDataFolder");
  Filter = &form.Find<TComboControl>("cbbFilter");
  Recursive = &form.Find<TCheckControl>("chkRecursive");
  FileCount = &form.Find<TLabelControl>("lblFileCount");
  Preview = &form.Find<TButtonControl>("btnPreview");
  PreviewHint = &form.Find<THintControl>("hintPreview");
  MoveFiles = &form.Find<TCheckControl>("chkMoveFiles");
  MoveToFolder = &form.Find<TPathComboControl>("edtMoveToFolder");
  MoveToFolderLabel = &form.Find<TLabelControl>("lblMoveToFolder");
  FirstFile = form.FindOptional<TLabelControl>("lblFirstFile");
}

TFolderChoiceView::TFolderChoiceView(TFolderChoiceUIPackage& package) : package_(package) {
  // Both path combos pick folders rather than files, and only the data folder is given
  // kFolderListKey.
  package_.DataFolder->ChoosesFolder = true;
  package_.DataFolder->SetRegKey(std::string(kFolderListKey));
  package_.MoveToFolder->ChoosesFolder = true;
  package_.MoveToFolder->SetEnabled(package_.MoveFiles->Checked());
  // Editing the folder, the mask or the sub-folder choice drops the last scan, because its count
  // no longer matches the inputs; ticking MoveFiles only enables or disables the target folder's
  // edit.
  package_.DataFolder->OnEditChange = [this] { ResetResult(); };
  package_.Filter->OnChange = [this] { ResetResult(); };
  package_.Recursive->OnClick = [this] { ResetResult(); };
  package_.Preview->OnClick = [this] { PreviewClick(); };
  package_.MoveFiles->OnClick = [this] {
    package_.MoveToFolder->SetEnabled(package_.MoveFiles->Checked());
  };
  // Only the three events that reset the scan are registered with the view; the Preview and
  // MoveFiles handlers are not.
  RegisterEvent(*package_.DataFolder, "OnEditChange");
  RegisterEvent(*package_.Filter, "OnChange");
  RegisterEvent(*package_.Recursive, "OnClick");
}

void TFolderChoiceView::ResetResult() {
  // Leaves scanned_ false, so the next CheckView scans again before the page can pass.
  scanner_.Clear();
  scanned_ = false;
  package_.FileCount->SetCaption("Files :");
  if (package_.FirstFile != nullptr) package_.FirstFile->SetCaption("First File :");
  package_.PreviewHint->ShowHint("Click \"Preview\" button to see the chanage", 5000);
}

void TFolderChoiceView::PreviewClick() {
  package_.PreviewHint->HideHint();
  scanner_.Clear();
  std::string folder = package_.DataFolder->Text();
  // The scanner gets the folder with a trailing "/", so "/data/in" becomes "/data/in/"; the
  // combo's own text stays as typed.
  if (!folder.ends_with('/')) folder += '/';
  scanner_.SetFolder(folder);
  scanner_.SetMask(package_.Filter->Text());
  scanner_.SetRecursive(package_.Recursive->Checked());
  {
    // The busy cursor lasts only for the scan and ends at the closing brace.
    const TBusyCursor busy;
    scanner_.Scan();
  }
  // Set even when nothing was found, so CheckView does not scan again until an input changes; it
  // then fails on the zero count.
  scanned_ = true;
  package_.FileCount->SetCaption("Files : " + std::to_string(scanner_.Count));
  if (package_.FirstFile != nullptr) {
    package_.FirstFile->SetCaption("First File : " + scanner_.FirstFile);
  }
  // Only a scan that found files notifies the listener; an empty scan shows a message that names
  // the mask instead.
  if (scanner_.Count > 0) {
    NotifyChange();
  } else {
    ShowMessage("No " + package_.Filter->Text() + " file in this folder.");
  }
}

void TFolderChoiceView::ShowResult(int count, const std::string& first_file) {
  package_.FileCount->SetCaption("Files : " + std::to_string(count));
  // Unlike PreviewClick, this writes the first-file label with the text as given, without the
  // "First File : " prefix.
  if (package_.FirstFile != nullptr) package_.FirstFile->SetCaption(first_file);
}

bool TFolderChoiceView::CheckView() {
  const std::string& folder = package_.DataFolder->Text();
  if (text::Trim(folder).empty()) {
    ShowMessage("Please select data folder.");
    package_.DataFolder->SetFocus();
    return false;
  }
  // The move target is checked only when MoveFiles is ticked. It must be non-blank, an existing
  // directory and not the same text as the data folder, and the first test that fails sets the
  // message.
  if (package_.MoveFiles->Checked()) {
    const std::string& move_to = package_.MoveToFolder->Text();
    std::string problem;
    if (text::Trim(move_to).empty()) {
      problem = "Please select Move To Folder.";
    } else if (!files::DirectoryExists(move_to)) {
      problem = "The Move To Folder \"" + move_to + "\" not exists.";
    } else if (move_to == folder) {
      problem = "The Move To Folder can not same to Data Folder.";
    }
    if (!problem.empty()) {
      ShowMessage(problem);
      package_.MoveToFolder->SetFocus();
      return false;
    }
  }
  // A page that was never previewed, or whose inputs changed since the last preview, is scanned
  // here; if zero files are found, the page fails and focus goes back to the data folder.
  if (!scanned_) PreviewClick();
  if (scanner_.Count > 0) return true;
  package_.DataFolder->SetFocus();
  return false;
}

void TFolderChoiceController::InitUI() {
  auto& package =
      CastTo<TFolderChoiceUIPackage>(UIPackage(), "TUIPackage", "TFolderChoiceUIPackage");
  SetView(std::make_unique<TFolderChoiceView>(package));
}

void TFolderChoiceController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  options_ = &CastTo<TFolderChoiceOptions>(options, "TDataConvertModel", "TFolderChoiceOptions");
}

void TFolderChoiceController::SaveOptions() {
  auto& package = static_cast<TFolderChoiceUIPackage&>(*UIPackage());
  options_->DataFolder = package.DataFolder->Text();
  options_->Filter = package.Filter->Text();
  options_->Recursive = package.Recursive->Checked();
  options_->MoveFiles = package.MoveFiles->Checked();
  options_->MoveToFolder = package.MoveToFolder->Text();
}

void TFolderChoiceController::LoadOptions() {
  auto& package = static_cast<TFolderChoiceUIPackage&>(*UIPackage());
  TFolderChoiceView& view = FolderView();
  // Held for the whole load, so the controls are filled with the view's events off; the result is
  // then shown by ShowResult from the options rather than from a scan.
  const TEventsOff off(view);
  // A blank saved folder is not written into the combo; the user is asked to pick one, and the
  // other options still load.
  if (text::Trim(options_->DataFolder).empty()) {
    ShowMessage("Please select a data folder.");
    package.DataFolder->SetFocus();
  } else {
    package.DataFolder->SetText(options_->DataFolder);
  }
  package.Filter->SetText(options_->Filter);
  package.Recursive->SetChecked(options_->Recursive);
  package.MoveFiles->SetChecked(options_->MoveFiles);
  package.MoveToFolder->SetEnabled(options_->MoveFiles);
  package.MoveToFolder->SetText(options_->MoveToFolder);
  view.ShowResult(options_->ItemCount(), options_->FirstFile());
}

// Quotes switch a grouping state and are dropped from the output, so a ";" inside quotes stays
// part of the mask. Empty segments between separators are kept, so "a;;b" gives "a", "" and "b". A
// trailing empty segment is not kept, so "a;" gives just "a" and "" gives nothing.
std::vector<std::string> SplitFileMasks(const std::string& masks) {
  std::vector<std::string> result;
  std::string current;
  bool quoted = false;
  for (char c : masks) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      result.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) result.push_back(current);
  return result;
}

}  // namespace vellutab
