/*
 * Controllers for two run-setting parts: which rows to load, and how many errors to allow with
 * which log file. Each InitUI builds a plain TDataConvertView, registers its controls' change
 * events and passes the view to SetView, and every edit notifies the view's listener. SaveOptions
 * copies the controls into the options given by SetOptions, and LoadOptions fills the controls
 * back with the view's events off. LogFileProblem turns a failed write test into a readable
 * reason.
 */
#include "ui/logic/forms/run_settings_area.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "model/convert_options.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "ui/logic/forms/user_messages.h"

namespace vellutab {
namespace {

// Index 0 loads all rows; any higher index is a partial load that shows the row count and skip
// controls.
const std::vector<std::string> kRowModes = {"All", "Part"};

}  // namespace

// --- rows ---------------------------------------------------------------------------------------

void TConvertRowsSelectUIPackage::Bind(TPageForm& form) {
  TPartUIPackage::Bind(form);
  ConvertRows = &form.Find<TComboControl>("cbbConvertRows");
  RowCount = &form.Find<TSpinControl>("edtConvertRows");
  SkipRows = &form.Find<TSpinControl>("edtSkipRows");
  SkipLabel = &form.Find<TLabelControl>("lblSkipRows");
}

TConvertRowsSelectUIPackage& TConvertRowsSelectController::Package() const {
  return static_cast<TConvertRowsSelectUIPackage&>(*UIPackage());
}

void TConvertRowsSelectController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  options_ =
      &CastTo<TConvertRowsSelectOptions>(options, "TDataConvertModel", "TConvertRowsSelectOptions");
}

void TConvertRowsSelectController::ShowPartControls(bool part) {
  Package().RowCount->SetVisible(part);
  Package().SkipRows->SetVisible(part);
  Package().SkipLabel->SetVisible(part);
}

void TConvertRowsSelectController::InitUI() {
  auto& package =
      CastTo<TConvertRowsSelectUIPackage>(UIPackage(), "TUIPackage", "TConvertRowsSelectUIPackage");
  auto view = std::make_unique<TDataConvertView>();
  // The raw pointer is taken before the view is moved into SetView, because `view` is empty after
  // the move; the handlers below use this pointer.
  TDataConvertView* raw = view.get();
  package.ConvertRows->SetItems(kRowModes);
  package.ConvertRows->SetItemIndex(0);
  ShowPartControls(false);
  package.ConvertRows->OnChange = [this, raw] {
    ShowPartControls(Package().ConvertRows->ItemIndex() > 0);
    raw->NotifyChange();
  };
  package.RowCount->OnChange = [raw] { raw->NotifyChange(); };
  package.SkipRows->OnChange = [raw] { raw->NotifyChange(); };
  view->RegisterEvent(*package.ConvertRows, "OnChange");
  view->RegisterEvent(*package.RowCount, "OnChange");
  view->RegisterEvent(*package.SkipRows, "OnChange");
  SetView(std::move(view));
}

void TConvertRowsSelectController::SaveOptions() {
  const TConvertRowsSelectUIPackage& package = Package();
  options_->LoadRowsType = package.ConvertRows->Text();
  // In "All" mode the row count is stored as 0 whatever the spin shows, while the skip count is
  // stored in both modes.
  options_->LoadRows = package.ConvertRows->ItemIndex() > 0 ? package.RowCount->Value() : 0;
  options_->SkipRows = package.SkipRows->Value();
}

void TConvertRowsSelectController::LoadOptions() {
  TConvertRowsSelectUIPackage& package = Package();
  const TEventsOff off(*View());
  // An unknown saved mode text leaves the combo on its current item, while the part controls
  // follow their own text comparison with "part".
  const int mode = package.ConvertRows->IndexOf(options_->LoadRowsType);
  if (mode >= 0) package.ConvertRows->SetItemIndex(mode);
  ShowPartControls(text::SameText(options_->LoadRowsType, "part"));
  package.RowCount->SetValue(options_->LoadRows);
  package.SkipRows->SetValue(options_->SkipRows);
}

// --- errors and log file ------------------------------------------------------------------------

std::string LogFileProblem(const std::string& path) {
  // Cleared first so that a value left by an earlier call is not reported; if the write test fails
  // without setting errno, the text for EISDIR is returned. An empty result means the path can be
  // written.
  errno = 0;
  if (files::CanWriteFile(path)) return {};
  return std::strerror(errno != 0 ? errno : EISDIR);
}

void TConvertMiscUIPackage::Bind(TPageForm& form) {
  TPartUIPackage::Bind(form);
  ErrorsToAllow = &form.Find<TSpinControl>("edtErrorsToAllow");
  LogFile = &form.Find<TPathComboControl>("edtLogFile");
}

TConvertMiscUIPackage& TConvertMiscController::Package() const {
  return static_cast<TConvertMiscUIPackage&>(*UIPackage());
}

void TConvertMiscController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  options_ = &CastTo<TConvertMiscOptions>(options, "TDataConvertModel", "TConvertMiscOptions");
}

void TConvertMiscController::InitUI() {
  auto& package = CastTo<TConvertMiscUIPackage>(UIPackage(), "TUIPackage", "TConvertMiscUIPackage");
  auto view = std::make_unique<TDataConvertView>();
  TDataConvertView* raw = view.get();
  package.LogFile->DirectInput = false;
  package.LogFile->ForSaving = true;
  package.LogFile->Filter = "Log File (*.log)|*.log";
  package.LogFile->DefaultExt = "log";
  package.LogFile->SetText(paths::AppDataDir(paths::kProductName) + DateStamp() + ".log");
  package.LogFile->OnEditChange = [this, raw] {
    // The file is checked on every edit, before the listener hears of the change.
    CheckLogFile();
    raw->NotifyChange();
  };
  package.ErrorsToAllow->OnChange = [raw] { raw->NotifyChange(); };
  view->RegisterEvent(*package.LogFile, "OnEditChange");
  view->RegisterEvent(*package.ErrorsToAllow, "OnChange");
  SetView(std::move(view));
}

void TConvertMiscController::CheckLogFile() {
  TPathComboControl& edit = *Package().LogFile;
  const std::string name = edit.Text();
  // A blank name is accepted here without a test.
  if (name.empty()) return;
  const std::string problem = LogFileProblem(name);
  if (problem.empty()) return;
  ShowMessage("Can not create log file \"" + name + "\": " + problem +
              ", please select another file.");
  // The text is cleared with the events off, so clearing it does not run CheckLogFile and
  // NotifyChange again through OnEditChange.
  const TEventsOff off(*View());
  edit.SetText("");
}

void TConvertMiscController::SaveOptions() {
  options_->ErrorsToAllow = Package().ErrorsToAllow->Value();
  options_->LogFile = Package().LogFile->Text();
}

void TConvertMiscController::LoadOptions() {
  // Both controls are set with the view's events off, so loading does not run CheckLogFile on the
  // saved path.
  const TEventsOff off(*View());
  Package().ErrorsToAllow->SetValue(options_->ErrorsToAllow);
  Package().LogFile->SetText(options_->LogFile);
}

}  // namespace vellutab
