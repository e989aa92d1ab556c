#pragma once

// The import wizards: their pages in order, the controllers that bind each area of a session to
// its page, and the way "Back", "Next" and closing move between the pages. Exactly one page is
// visible while the wizard runs; closing any page ends it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/convert_type_options.h"
#include "model/session.h"
#include "ui/logic/forms/field_map_area.h"
#include "ui/logic/forms/preview_area.h"
#include "ui/logic/forms/run_area.h"
#include "ui/logic/forms/run_settings_area.h"
#include "ui/logic/forms/set_controllers.h"
#include "ui/logic/forms/url_page.h"
#include "ui/logic/forms/wizard_pages.h"

namespace vellutab {

class TDBDictionary;

class TConvertWizard {
 public:
  TConvertWizard(const TConvertWizard&) = delete;
  TConvertWizard& operator=(const TConvertWizard&) = delete;
  virtual ~TConvertWizard();

  // Shows the first page.
  void Start();
  // Loads a session file into every page and shows the summary page. Raises "Can not load
  // session" (or the session file's own error).
  virtual void OpenSession(const std::string& path);
  // Closing a page closes them all. While a run goes on it is asked to stop instead, and the
  // pages close once it has returned: the run still uses what they hold.
  void Close();
  bool Finished() const { return finished_; }

  // Saves every page into the session and runs it on the run page; false when it did not start.
  bool RunSession();
  bool Running() const { return run_->Running(); }
  // Asks the run to stop at its next record.
  void StopRun();
  // When every page is valid: saves them all and shows the save dialog. True when the session's
  // file now exists.
  bool SaveSession();
  // Whether the run page may close: a changed session is offered for saving first.
  bool MayClose();

  const std::vector<std::unique_ptr<TWizardPage>>& Pages() const { return pages_; }
  TWizardPage* VisiblePage() const;
  TWizardPage& TargetPage() const { return *target_page_; }
  TWizardPage& SummaryPage() const { return *summary_page_; }
  TConvertSession& Session() const { return *session_; }
  TWizardPage& RunPage() const { return *run_page_; }
  TSourceSetController& SourceSet() const { return *source_set_; }
  T1ItemDestSetController& DestSet() const { return *dest_set_; }
  TTableFieldMapController& FieldMap() { return field_map_; }
  TConvertSessionExecuteController& RunController() const { return *run_; }

  // Told whenever another page became the visible one, or the wizard finished.
  std::function<void()> PagesChanged;
  // The save dialog: lets the user name the session's file and saves it there; true when saved.
  // Without one the session is saved to the file it came from, when it has one.
  std::function<bool(TConvertSession&)> SaveDialog;
  // Told when the user asked a run to stop.
  std::function<void()> Stopping;

 protected:
  TConvertWizard(const TConvertTypeOptions& convert_type, TDBDictionary& dictionary);
  // Builds pages, session and controllers; called by the subclass once it is complete.
  void Construct();

  virtual void CreateSourcePages() = 0;
  virtual std::vector<std::pair<std::string, std::string>> StepList() const = 0;
  virtual void BindPackages() = 0;
  virtual std::unique_ptr<TSourceSetController> CreateSourceSetController() = 0;
  virtual std::unique_ptr<TPartUIPackage> CreateSourcePackage() = 0;
  virtual void AfterSessionCreated() {}

  TWizardPage& AddPage(const std::string& class_name, const std::string& masks = "");
  void ShowPage(TWizardPage& page);
  void TargetNext();
  void LoadSession(const std::string& path);
  void ShowSummary();
  TPartUIPackage& SourcePackage() const { return *source_package_; }
  TTableDestUIPackage& TargetPackage() { return target_package_; }
  const TConvertTypeOptions& ConvertType() const { return convert_type_; }

 private:
  void Back(TWizardPage& page);
  void CreateAreas();
  void WireRunPage();
  void SetRunButtons(bool running);
  std::vector<TDataConvertController*> Controllers();
  void LoadAll();
  void SaveAll();
  bool ValidateAll();
  bool ShowSaveDialog();

  TConvertTypeOptions convert_type_;
  TDBDictionary& dictionary_;
  std::vector<std::unique_ptr<TWizardPage>> pages_;
  TWizardPage* target_page_ = nullptr;
  TWizardPage* summary_page_ = nullptr;
  TWizardPage* run_page_ = nullptr;
  std::unique_ptr<TConvertSession> session_;
  std::unique_ptr<TPartUIPackage> source_package_;
  TTableDestUIPackage target_package_;
  TFieldMapUIPackage field_map_package_;
  TGridPreviewUIPackage preview_package_;
  TConvertRowsSelectUIPackage rows_package_;
  TConvertMiscUIPackage misc_package_;
  std::unique_ptr<TConvertExecuteUIPackage> run_package_;
  std::unique_ptr<TSourceSetController> source_set_;
  std::unique_ptr<T1ItemDestSetController> dest_set_;
  TTableFieldMapController field_map_;
  TGridPreviewController preview_;
  TConvertRowsSelectController rows_;
  TConvertMiscController misc_;
  std::unique_ptr<TConvertSessionExecuteController> run_;
  bool finished_ = false;
  bool closing_ = false;
  bool close_after_run_ = false;
};

// One workbook sheet into one table.
class T1To1Wizard : public TConvertWizard {
 public:
  T1To1Wizard(const TConvertTypeOptions& convert_type, TDBDictionary& dictionary);
  ~T1To1Wizard() override;
  TWizardPage& SourcePage() const { return *source_page_; }
  // The address page when the workbook comes from a web address; nullptr otherwise.
  TWizardPage* UrlPage() const { return url_page_; }
  TUrlPage* Url() const { return url_.get(); }
  // A session from an address reopens on its address page, with its address and local file.
  void OpenSession(const std::string& path) override;

 protected:
  void CreateSourcePages() override;
  std::vector<std::pair<std::string, std::string>> StepList() const override;
  void BindPackages() override;
  std::unique_ptr<TSourceSetController> CreateSourceSetController() override;
  std::unique_ptr<TPartUIPackage> CreateSourcePackage() override;

 private:
  bool FromUrl() const { return ConvertType().SourceStoreType == "Url"; }
  void UrlNext();

  TWizardPage* url_page_ = nullptr;
  TWizardPage* source_page_ = nullptr;
  std::unique_ptr<TUrlPage> url_;
};

// Every workbook of a folder into one table.
class TNTo1Wizard : public TConvertWizard {
 public:
  TNTo1Wizard(const TConvertTypeOptions& convert_type, TDBDictionary& dictionary);
  TWizardPage& FolderPage() const { return *folder_page_; }
  TWizardPage& FirstFilePage() const { return *first_file_page_; }

 protected:
  void CreateSourcePages() override;
  std::vector<std::pair<std::string, std::string>> StepList() const override;
  void BindPackages() override;
  std::unique_ptr<TSourceSetController> CreateSourceSetController() override;
  std::unique_ptr<TPartUIPackage> CreateSourcePackage() override;
  void AfterSessionCreated() override;

 private:
  TNItemSourceSetController& NSourceSet() const;
  TWizardPage* folder_page_ = nullptr;
  TWizardPage* first_file_page_ = nullptr;
};

// The wizard of a convert type: 1 To 1 or N To 1.
std::unique_ptr<TConvertWizard> CreateConvertWizard(const TConvertTypeOptions& convert_type,
                                                    TDBDictionary& dictionary);

}  // namespace vellutab
