#include "ui/logic/forms/convert_wizard.h"

#include <algorithm>

#include "database/dictionary.h"
#include "log/log.h"
#include "model/dest_options.h"
#include "model/session_factory.h"
#include "model/set_options.h"
#include "model/source_options.h"

namespace vellutab {
namespace {

constexpr const char* kExcelMasks = "*.xls;*.xlsx;*.xlsb;*.xlsm;*.*";

}  // namespace

TConvertWizard::TConvertWizard(const TConvertTypeOptions& convert_type, TDBDictionary& dictionary)
    : convert_type_(convert_type.WithKindsFilled()), dictionary_(dictionary) {}

TConvertWizard::~TConvertWizard() = default;

TWizardPage& TConvertWizard::AddPage(const std::string& class_name, const std::string& masks) {
  pages_.push_back(std::make_unique<TWizardPage>(class_name, masks));
  TWizardPage& page = *pages_.back();
  page.OnBack = [this](TWizardPage& current) { Back(current); };
  page.OnPageClose = [this](TWizardPage&) { Close(); };
  return page;
}

void TConvertWizard::Construct() {
  CreateSourcePages();
  target_page_ = &AddPage("TSetTableDlg");
  summary_page_ = &AddPage("TPreviewSummaryDlg");
  target_page_->OnNext = [this](TWizardPage&) { TargetNext(); };
  // The run page comes with the field mapping; until then a wizard ends at its summary.
  summary_page_->NextEnabled = false;

  session_ = SessionFactory().NewSession(convert_type_);
  AfterSessionCreated();
  source_package_ = CreateSourcePackage();
  BindPackages();
  source_set_ = CreateSourceSetController();
  dest_set_ = std::make_unique<T1ItemDestSetController>(dictionary_);
  source_set_->OnChange = [this](TDataConvertController&) { dest_set_->SourceChanged(); };
  source_set_->SetOptions(session_->SourceSetOptions.get());
  dest_set_->SetOptions(session_->DestSetOptions.get());
  dest_set_->SetSourceSetOptions(session_->SourceSetOptions.get());
  source_set_->SetUIPackage(source_package_.get());
  dest_set_->SetUIPackage(&target_package_);

  const auto steps = StepList();
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    pages_[i]->Steps = steps;
    pages_[i]->StepIndex = static_cast<int>(std::min(i, steps.size() - 1));
  }
}

TWizardPage* TConvertWizard::VisiblePage() const {
  for (const auto& page : pages_) {
    if (page->Visible) return page.get();
  }
  return nullptr;
}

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
  if (found == pages_.begin() || found == pages_.end()) return;
  ShowPage(**(found - 1));
}

void TConvertWizard::Close() {
  if (closing_) return;
  closing_ = true;
  for (const auto& page : pages_)
    page->Visible = false;
  finished_ = true;
  closing_ = false;
  if (PagesChanged) PagesChanged();
}

void TConvertWizard::TargetNext() {
  if (!dest_set_->Validate()) return;
  dest_set_->SaveAndNotify();
  ShowSummary();
}

void TConvertWizard::ShowSummary() {
  summary_page_->Form.Find<TEditControl>("memSummary").SetText(session_->Description());
  ShowPage(*summary_page_);
}

void TConvertWizard::LoadSession(const std::string& path) {
  GetLogger().Info("Load session file: " + path);
  session_->LoadFromFile(path);
  source_set_->LoadSessionOptions();
  dest_set_->LoadSessionOptions();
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
  if (FromUrl()) {
    url_page_ = &AddPage("TOpenUrlDlg");
    url_ = std::make_unique<TUrlPage>(url_page_->Form, ConvertType().SourceType);
    url_page_->OnNext = [this](TWizardPage&) { UrlNext(); };
  }
  source_page_ = &AddPage("TOpenExcelDlg");
  source_page_->BackVisible = FromUrl();
  source_page_->OnNext = [this](TWizardPage&) {
    if (SourceSet().Validate()) ShowPage(TargetPage());
  };
}

void T1To1Wizard::UrlNext() {
  if (!url_->CheckAndDownload()) return;
  ShowPage(*source_page_);
  SourceSet().SetDataFileName(url_->GetFileName());
  Session().SourceSetOptions->SourceOptions->SetParam("Url", url_->GetUrl());
}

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

void TNTo1Wizard::CreateSourcePages() {
  folder_page_ = &AddPage("TOpenFolderDlg", kExcelMasks);
  first_file_page_ = &AddPage("TOpenExcelDlg");
  folder_page_->OnNext = [this](TWizardPage&) {
    NSourceSet().Folder().SaveAndNotify();
    if (!SourceSet().Validate()) return;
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
  auto& package = static_cast<TNItemSourceSetUIPackage&>(SourcePackage());
  package.FolderPart.Bind(folder_page_->Form);
  package.ExcelPart.Bind(first_file_page_->Form);
  TargetPackage().Bind(TargetPage().Form);
}

std::unique_ptr<TSourceSetController> TNTo1Wizard::CreateSourceSetController() {
  return std::make_unique<TNItemSourceSetController>(ConvertType().SourceType);
}

void TNTo1Wizard::AfterSessionCreated() {
  // One writer serves every workbook of the folder.
  Session().DestSetOptions->DestOptions->SharedDest = true;
}

std::unique_ptr<TConvertWizard> CreateConvertWizard(const TConvertTypeOptions& convert_type,
                                                    TDBDictionary& dictionary) {
  if (convert_type.WithKindsFilled().IsNToOne()) {
    return std::make_unique<TNTo1Wizard>(convert_type, dictionary);
  }
  return std::make_unique<T1To1Wizard>(convert_type, dictionary);
}

}  // namespace vellutab
