/*
 * Builds and drives a multi-page conversion wizard. Construct, called from each subclass
 * constructor, adds the source pages the subclass chooses and then the target, summary and run
 * pages, creates the session, binds each UI package to its page's form, and links the controllers
 * so that a source change reaches the target, the field map and the preview. ShowPage shows one
 * page at a time and notifies the window through PagesChanged; the Next handlers validate before
 * moving on, and Back returns to the page added before. T1To1Wizard may start with a URL page,
 * while TNTo1Wizard starts with a folder page and shares one destination. Close waits while a run
 * is going.
 */
#include "ui/logic/forms/convert_wizard.h"

#include <algorithm>

#include "database/destination/table_dest_options.h"
#include "database/dictionary.h"
#include "log/log.h"
#include "model/dest_options.h"
#include "model/session_factory.h"
#include "model/set_options.h"
#include "model/source_options.h"
#include "platform/files.h"
#include "ui/logic/forms/user_messages.h"

namespace vellutab {
namespace {

constexpr const char* kExcelMasks = "*.xls;*.xlsx;*.xlsb;*.xlsm;*.*";

}  // namespace

// The convert type is stored with its kinds filled in, and every later IsNToOne check reads that
// stored copy.
TConvertWizard::TConvertWizard(const TConvertTypeOptions& convert_type, TDBDictionary& dictionary)
    : convert_type_(convert_type.WithKindsFilled()),
      dictionary_(dictionary),
      field_map_(dictionary) {}

TConvertWizard::~TConvertWizard() = default;

// Each page's Back and close requests go to the wizard; pages stay in the order they were added,
// which Back and Start rely on.
TWizardPage& TConvertWizard::AddPage(const std::string& class_name, const std::string& masks) {
  pages_.push_back(std::make_unique<TWizardPage>(class_name, masks));
  TWizardPage& page = *pages_.back();
  page.OnBack = [this](TWizardPage& current) { Back(current); };
  page.OnPageClose = [this](TWizardPage&) { Close(); };
  return page;
}

// Construct runs from the subclass constructors, so the virtual calls reach the subclass. The
// source pages come first, so Start shows them first, and the session and packages exist before
// CreateAreas reads them.
void TConvertWizard::Construct() {
  CreateSourcePages();
  target_page_ = &AddPage("TSetTableDlg");
  summary_page_ = &AddPage("TPreviewSummaryDlg");
  const bool n_to_1 = convert_type_.IsNToOne();
  run_page_ = &AddPage(n_to_1 ? "TOutputAllDlg" : "TOutputDlg");
  target_page_->OnNext = [this](TWizardPage&) { TargetNext(); };
  summary_page_->OnNext = [this](TWizardPage&) { RunSession(); };

  session_ = SessionFactory().NewSession(convert_type_);
  AfterSessionCreated();
  source_package_ = CreateSourcePackage();
  if (n_to_1) {
    run_package_ = std::make_unique<TNItemConvertExecuteUIPackage>();
    run_ = std::make_unique<TNItemConvertSessionExecuteController>(convert_type_.SourceType);
  } else {
    run_package_ = std::make_unique<TConvertExecuteUIPackage>();
    run_ = std::make_unique<TConvertSessionExecuteController>();
  }
  BindPackages();
  field_map_package_.Bind(target_page_->Form);
  preview_package_.Bind(summary_page_->Form);
  rows_package_.Bind(summary_page_->Form);
  misc_package_.Bind(summary_page_->Form);
  run_package_->Bind(run_page_->Form);
  CreateAreas();
  WireRunPage();

  // A page past the last step shares the last step. A one-to-one wizard without a URL page has 4
  // pages and 4 steps, giving indices 0 to 3.
  const auto steps = StepList();
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    pages_[i]->Steps = steps;
    pages_[i]->StepIndex = static_cast<int>(std::min(i, steps.size() - 1));
  }
}

// Returns the first visible page, or nullptr once the wizard is closed.
TWizardPage* TConvertWizard::VisiblePage() const {
  for (const auto& page : pages_) {
    if (page->Visible) return page.get();
  }
  return nullptr;
}

// Exactly one page is visible afterwards.
void TConvertWizard::ShowPage(TWizardPage& page) {
  for (const auto& other : pages_)
    other->Visible = other.get() == &page;
  if (PagesChanged) PagesChanged();
}

void TConvertWizard::Start() {
  finished_ = false;
  ShowPage(*pages_.front());
}

void TConvertWizard::Back(TWizardPage& page) {
  const auto found = std::find_if(pages_.begin(), pages_.end(),
                                  [&page](const auto& each) { return each.get() == &page; });
  // The first page has no previous page, and a page that is not in the wizard is ignored.
  if (found == pages_.begin() || found == pages_.end()) return;
  ShowPage(**(found - 1));
}

void TConvertWizard::CreateAreas() {
  source_set_ = CreateSourceSetController();
  dest_set_ = std::make_unique<T1ItemDestSetController>(dictionary_);
  TSourceOptions& source = *session_->SourceSetOptions->SourceOptions;
  auto& dest = CastTo<TTableDestOptions>(session_->DestSetOptions->DestOptions.get(),
                                         "TDestOptions", "TTableDestOptions");
  // A source change loads the source's columns and samples, then updates the destination set, the
  // field map and the preview in that order.
  source_set_->OnChange = [this, &source](TDataConvertController&) {
    try {
      source.Loaded();  // the columns and sample rows the map and the preview show
    } catch (const std::exception& error) {
      // Reported by the source page itself; the map and the preview stay empty.
      source.OriginColumns.clear();
      source.Samples.clear();
      GetLogger().Info(error.what());
    }
    dest_set_->SourceChanged();
    field_map_.SourceChanged();
    preview_.ShowData();
  };
  dest_set_->OnChange = [this](TDataConvertController&) {
    dest_set_->SaveSessionOptions();  // a proposed table is selected without saving it
    field_map_.TargetChanged();
  };
  // A change in the field map refreshes only the preview's headings.
  field_map_.OnChange = [this](TDataConvertController&) { preview_.ShowHeadings(); };

  // Each controller gets the part of the session it edits, before the UI packages are attached.
  source_set_->SetOptions(session_->SourceSetOptions.get());
  dest_set_->SetOptions(session_->DestSetOptions.get());
  dest_set_->SetSourceSetOptions(session_->SourceSetOptions.get());
  field_map_.SetOptions(&source);
  field_map_.SetDestOptions(&dest);
  preview_.SetOptions(&source);
  preview_.SetDestOptions(&dest);
  rows_.SetOptions(session_->RowsSelectOptions.get());
  misc_.SetOptions(session_->MiscOptions.get());
  run_->SetSession(session_.get());
  run_->SetTargetConnection(dictionary_.Connection());

  source_set_->SetUIPackage(source_package_.get());
  dest_set_->SetUIPackage(&target_package_);
  field_map_.SetUIPackage(&field_map_package_);
  preview_.SetUIPackage(&preview_package_);
  rows_.SetUIPackage(&rows_package_);
  misc_.SetUIPackage(&misc_package_);
  run_->SetUIPackage(run_package_.get());
}

void TConvertWizard::WireRunPage() {
  TPageForm& form = run_page_->Form;
  // The run page's buttons are wired here, since that page has no Next handler.
  form.Find<TButtonControl>("btnBack").OnClick = [this] { Back(*run_page_); };
  form.Find<TButtonControl>("btnStop").OnClick = [this] { StopRun(); };
  form.Find<TButtonControl>("btnClose").OnClick = [this] {
    if (MayClose()) Close();
  };
  form.Find<TButtonControl>("btnSaveConfig").OnClick = [this] { SaveSession(); };
  form.Find<TButtonControl>("btnView").OnClick = [this] { dest_set_->ShowTarget(); };
}

// ValidateAll uses this fixed order and stops at the first controller that fails.
std::vector<TDataConvertController*> TConvertWizard::Controllers() {
  return {source_set_.get(), dest_set_.get(), &field_map_, &preview_, &rows_, run_.get(), &misc_};
}

void TConvertWizard::LoadAll() {
  for (TDataConvertController* controller : Controllers())
    controller->LoadSessionOptions();
}

void TConvertWizard::SaveAll() {
  for (TDataConvertController* controller : Controllers())
    controller->SaveSessionOptions();
}

bool TConvertWizard::ValidateAll() {
  for (TDataConvertController* controller : Controllers()) {
    if (!controller->Validate()) return false;
  }
  return true;
}

// While a run goes, Stop is the only enabled button.
void TConvertWizard::SetRunButtons(bool running) {
  TPageForm& form = run_page_->Form;
  for (const char* name : {"btnBack", "btnClose", "btnSaveConfig", "btnView"})
    form.Find<TButtonControl>(name).SetEnabled(!running);
  form.Find<TButtonControl>("btnStop").SetEnabled(running);
}

// Shows the run page, writes every controller's state into the session, locks the buttons and
// runs; the result tells whether the run started.
bool TConvertWizard::RunSession() {
  ShowPage(*run_page_);
  SaveAll();
  SetRunButtons(true);
  if (PagesChanged) PagesChanged();  // the window locks its navigation while the run goes
  bool started = false;
  try {
    started = run_->Run();
  } catch (...) {
    // After an exception, the buttons and the window's navigation are unlocked before the
    // exception goes on.
    SetRunButtons(false);
    if (PagesChanged) PagesChanged();
    throw;
  }
  SetRunButtons(false);
  // A Close requested during the run is carried out now; Close notifies the window itself, so
  // there is no second notice.
  if (close_after_run_) {
    close_after_run_ = false;
    Close();
    return started;
  }
  if (PagesChanged) PagesChanged();
  return started;
}

void TConvertWizard::StopRun() {
  if (!run_->Running()) return;
  run_->Stop();
  // Close is enabled again, so the user can close while the run stops.
  run_page_->Form.Find<TButtonControl>("btnClose").SetEnabled(true);
  if (Stopping) Stopping();
}

// Uses the SaveDialog callback when one is set; otherwise it saves to the session's existing file
// name and reports whether the file now exists, or returns false when there is no name.
bool TConvertWizard::ShowSaveDialog() {
  if (SaveDialog) return SaveDialog(*session_);
  if (session_->FileName.empty()) return false;
  session_->SaveToFile(session_->FileName);
  return files::FileExists(session_->FileName);
}

// Nothing is saved when a controller fails to validate.
bool TConvertWizard::SaveSession() {
  if (!ValidateAll()) return false;
  SaveAll();
  return ShowSaveDialog();
}

// Returns whether the wizard may close. It returns false only when the user chose to save and
// validation failed; any other error is logged and closing is allowed.
bool TConvertWizard::MayClose() {
  try {
    SaveAll();
    if (session_->IsBlank()) return true;
    // If the modified check throws, the session counts as modified, so the user is still asked.
    bool modified = true;
    try {
      modified = IsModified(*session_);
    } catch (const std::exception& error) {
      // The saved file no longer loads (its workbook moved): the user still decides.
      GetLogger().Info(error.what());
    }
    if (!modified) return true;
    const std::string name =
        session_->FileName.empty() ? session_->Description() : session_->FileName;
    // Answering no closes without saving; after a yes, the wizard closes whatever ShowSaveDialog
    // returns.
    if (!AskYesNo("Save changed session now?\r\n" + name)) return true;
    if (!ValidateAll()) return false;
    ShowSaveDialog();
    return true;
  } catch (const std::exception& error) {
    GetLogger().Error(error.what());
    return true;
  }
}

void TConvertWizard::Close() {
  // While a run goes, the request is recorded and the run stopped; RunSession calls Close again
  // once the run returns.
  if (run_->Running()) {
    close_after_run_ = true;
    StopRun();
    return;
  }
  if (closing_) return;
  closing_ = true;
  for (const auto& page : pages_)
    page->Visible = false;
  finished_ = true;
  closing_ = false;
  if (PagesChanged) PagesChanged();
}

void TConvertWizard::TargetNext() {
  // The destination set and the field map must both be valid before the summary is shown.
  if (!dest_set_->Validate() || !field_map_.Validate()) return;
  // The target's own notice would map the grid afresh over the user's edits.
  dest_set_->SaveSessionOptions();
  field_map_.SaveAndNotify();
  ShowSummary();
}

void TConvertWizard::ShowSummary() {
  summary_page_->Form.Find<TEditControl>("memSummary").SetText(session_->Description());
  ShowPage(*summary_page_);
}

// Loads the file into the session, then pushes it into every controller, and marks the wizard as
// not finished.
void TConvertWizard::LoadSession(const std::string& path) {
  GetLogger().Info("Load session file: " + path);
  session_->LoadFromFile(path);
  LoadAll();
  finished_ = false;
}

void TConvertWizard::OpenSession(const std::string& path) {
  LoadSession(path);
  ShowSummary();
}

// --- 1 To 1 -------------------------------------------------------------------------------------

T1To1Wizard::T1To1Wizard(const TConvertTypeOptions& convert_type, TDBDictionary& dictionary)
    : TConvertWizard(convert_type, dictionary) {
  Construct();
}

T1To1Wizard::~T1To1Wizard() = default;

void T1To1Wizard::CreateSourcePages() {
  // The URL page is added before the source page, so it comes first when present.
  if (FromUrl()) {
    url_page_ = &AddPage("TOpenUrlDlg");
    url_ = std::make_unique<TUrlPage>(url_page_->Form, ConvertType().SourceType);
    url_page_->OnNext = [this](TWizardPage&) { UrlNext(); };
  }
  source_page_ = &AddPage("TOpenExcelDlg");
  // Back is shown on the source page only when there is a URL page to return to.
  source_page_->BackVisible = FromUrl();
  source_page_->OnNext = [this](TWizardPage&) {
    if (SourceSet().Validate()) ShowPage(TargetPage());
  };
}

void T1To1Wizard::UrlNext() {
  // A failed check or download keeps the URL page shown.
  if (!url_->CheckAndDownload()) return;
  ShowPage(*source_page_);
  SourceSet().SetDataFileName(url_->GetFileName());
  Session().SourceSetOptions->SourceOptions->SetParam("Url", url_->GetUrl());
}

// A URL session reopens at the URL page, filled from the saved Url and DataFile parameters; any
// other session opens at the summary.
void T1To1Wizard::OpenSession(const std::string& path) {
  if (!FromUrl()) {
    TConvertWizard::OpenSession(path);
    return;
  }
  LoadSession(path);
  TSourceOptions& source = *Session().SourceSetOptions->SourceOptions;
  std::string url;
  std::string data_file;
  source.GetParam("Url", url);
  source.GetParam("DataFile", data_file);
  url_->SetUrl(url);
  url_->SetFileName(data_file);
  ShowPage(*url_page_);
}

std::vector<std::pair<std::string, std::string>> T1To1Wizard::StepList() const {
  std::vector<std::pair<std::string, std::string>> steps;
  // A URL source adds the step "Open Url" in front of the source step.
  if (FromUrl()) {
    steps = {{"Url", "Open Url"}, {"Source", "Config Source"}};
  } else {
    steps = {{"Source", "Open Source"}};
  }
  steps.insert(steps.end(),
               {{"Target", "Set Target"}, {"Summary", "Summary"}, {"Convert", "Convert Data"}});
  return steps;
}

std::unique_ptr<TPartUIPackage> T1To1Wizard::CreateSourcePackage() {
  return std::make_unique<TExcelSourceUIPackage>();
}

void T1To1Wizard::BindPackages() {
  SourcePackage().Bind(source_page_->Form);
  TargetPackage().Bind(TargetPage().Form);
}

std::unique_ptr<TSourceSetController> T1To1Wizard::CreateSourceSetController() {
  return std::make_unique<T1ItemSourceSetController>(ConvertType().SourceType);
}

// --- N To 1 -------------------------------------------------------------------------------------

TNTo1Wizard::TNTo1Wizard(const TConvertTypeOptions& convert_type, TDBDictionary& dictionary)
    : TConvertWizard(convert_type, dictionary) {
  Construct();
}

TNItemSourceSetController& TNTo1Wizard::NSourceSet() const {
  return static_cast<TNItemSourceSetController&>(SourceSet());
}

// Adds the folder page with the Excel file masks, followed by the page of the first workbook.
void TNTo1Wizard::CreateSourcePages() {
  folder_page_ = &AddPage("TOpenFolderDlg", kExcelMasks);
  first_file_page_ = &AddPage("TOpenExcelDlg");
  folder_page_->OnNext = [this](TWizardPage&) {
    // The folder part is saved and announced before validation, so Validate checks the folder just
    // chosen.
    NSourceSet().Folder().SaveAndNotify();
    if (!SourceSet().Validate()) return;
    // The folder's first file becomes the source shown on the next page.
    NSourceSet().TakeFirstFile();
    SourceSet().SaveAndNotify();
    ShowPage(FirstFilePage());
  };
  first_file_page_->OnNext = [this](TWizardPage&) {
    if (SourceSet().Validate()) ShowPage(TargetPage());
  };
}

std::vector<std::pair<std::string, std::string>> TNTo1Wizard::StepList() const {
  return {{"Open Source", "Open Source Set"},
          {"Source Config", "Config Source"},
          {"Target", "Set Target"},
          {"Summary", "Summary"},
          {"Convert", "Convert Data"}};
}

std::unique_ptr<TPartUIPackage> TNTo1Wizard::CreateSourcePackage() {
  return std::make_unique<TNItemSourceSetUIPackage>();
}

void TNTo1Wizard::BindPackages() {
  // CreateSourcePackage of this class makes a TNItemSourceSetUIPackage, and this cast relies on
  // that.
  auto& package = static_cast<TNItemSourceSetUIPackage&>(SourcePackage());
  package.FolderPart.Bind(folder_page_->Form);
  package.ExcelPart.Bind(first_file_page_->Form);
  TargetPackage().Bind(TargetPage().Form);
}

std::unique_ptr<TSourceSetController> TNTo1Wizard::CreateSourceSetController() {
  return std::make_unique<TNItemSourceSetController>(ConvertType().SourceType);
}

// Construct calls this right after creating the session, before the controllers get its options.
void TNTo1Wizard::AfterSessionCreated() {
  // One writer serves every workbook of the folder.
  Session().DestSetOptions->DestOptions->SharedDest = true;
}

std::unique_ptr<TConvertWizard> CreateConvertWizard(const TConvertTypeOptions& convert_type,
                                                    TDBDictionary& dictionary) {
  // The wizard's kind is chosen from the convert type with its kinds filled, the same test
  // Construct uses.
  if (convert_type.WithKindsFilled().IsNToOne()) {
    return std::make_unique<TNTo1Wizard>(convert_type, dictionary);
  }
  return std::make_unique<T1To1Wizard>(convert_type, dictionary);
}

}  // namespace vellutab
