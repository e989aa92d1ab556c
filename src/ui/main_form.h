#pragma once

// The main window: toolbar, menus, the database tree on the left, SQL windows on the right with a
// tab strip that mirrors them, and the logged on / logged off states.

#include <QMainWindow>
#include <map>
#include <memory>
#include <string>

#include "ui/dialog_factory.h"
#include "ui/logic/main_actions.h"

class QAction;
class QMdiArea;
class QTabBar;

namespace vellutab {
class TUniDBObjectFactory;
class TDBFacade;
}  // namespace vellutab

namespace vellutab::ui {

class TAccessLogonForm;
class TDBConvertFormManager;
class TDBObjectView;
class TWorkspace;

class TMainForm : public QMainWindow {
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  QAction* Action(MainAction action) const { return actions_.at(action); }
  TDBConvertFormManager& FormManager() const { return *form_manager_; }
  TDBObjectView& ObjectView() const { return *object_view_; }
  // The logon dialog, made once and reused for every logon.
  TAccessLogonForm& LogonForm();
  bool LoggedOn() const;

  void Logon();
  void Logoff();
  void ViewTableData();
  void ShowDatabaseInformation();
  void ShowOptions();
  // Runs the wizard of a convert type ("ExcelToTable", "ExcelSetToTable"): from its first page,
  // or with a saved session from its summary page.
  void RunWizard(const std::string& convert_type, const std::string& session_path = "",
                 const std::string& source_store_type = "");
  // The 1 To 1 wizard for a workbook from a file or from an address, as the user chooses.
  void Run1To1Wizard();
  // Asks for a session file of the kind and runs its wizard with it.
  void OpenSession(const std::string& convert_type);
  // Does what the user chose in the start dialog.
  void RunStartChoice(const TStartTaskChoice& choice);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateActions();
  void CreateToolBar();
  void CreateMenus();
  QWidget* CreateLeftPanel();
  void SetLoggedOn(bool logged_on);
  void OpenSqlFileChosen();
  void OpenWithDesktop(const std::string& target);
  void FirstShow();

  TUniDBObjectFactory& factory_;
  TDialogFactory dialog_factory_;
  std::map<MainAction, QAction*> actions_;
  QAction* task_list_ = nullptr;  // the toolbar's "Select Task" button
  QMdiArea* mdi_area_;
  QTabBar* page_control_;
  std::unique_ptr<TDBFacade> facade_;
  std::unique_ptr<TDBConvertFormManager> form_manager_;
  std::unique_ptr<TWorkspace> workspace_;
  TDBObjectView* object_view_ = nullptr;  // owned by the tree
  TAccessLogonForm* logon_form_ = nullptr;
  QMenu* tree_popup_ = nullptr;
  QMenu* window_menu_ = nullptr;
  bool shown_ = false;
};

}  // namespace vellutab::ui
