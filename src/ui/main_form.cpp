/*
 * Builds the main window and routes its commands to the form manager, the database facade, the
 * object view and the import wizards. Actions come from the main action table and are shared by
 * the toolbar, the menus and the tree's popup, so one setEnabled call changes each place an action
 * is shown. The constructor's order matters: facade_ and form_manager_ exist before the actions
 * connect to them, CreateToolBar makes task_list_ before SetLoggedOn enables it, and
 * CreateLeftPanel makes object_view_ before Logon fills it. After the window is first shown, a
 * queued call checks for updates, offers the logon and then the start dialog.
 */
#include "ui/main_form.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/application.h"
#include "automation/program_scheduler.h"
#include "database/factory/db_factories.h"
#include "database/tables/table_creator.h"
#include "platform/paths.h"
#include "platform/program_config.h"
#include "platform/shell.h"
#include "ui/access_logon_form.h"
#include "ui/batch_file_dialog.h"
#include "ui/db_object_view.h"
#include "ui/dialogs.h"
#include "ui/form_managers.h"
#include "ui/interactive_program.h"
#include "ui/logic/about_texts.h"
#include "ui/logic/db_facade.h"
#include "ui/logic/help_files.h"
#include "ui/notify_update_dlg.h"
#include "ui/qt_text.h"
#include "ui/wizard_window.h"

namespace vellutab::ui {
namespace {

// The QAction is parented to owner, so Qt deletes it with its owner.
QAction* NamedAction(QObject* owner, const QString& name, const QString& caption) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  return action;
}

// Tiles the children side by side (columns) or one above the other (rows).
void TileChildren(QMdiArea* area, bool side_by_side) {
  // The first child gets the leftmost column or the top row, following subWindowList's order.
  const QList<QMdiSubWindow*> children = area->subWindowList();
  if (children.isEmpty()) return;
  const QRect space = area->viewport()->rect();
  const auto count = static_cast<int>(children.size());
  for (int i = 0; i < count; ++i) {
    QMdiSubWindow* child = children[i];
    // showNormal comes first so that a maximized or minimized child takes the new geometry.
    child->showNormal();
    if (side_by_side) {
      // Integer division can leave a few pixels unused: a 901-pixel viewport with four children
      // gives widths of 225, with the third child at x = 450.
      const int width = space.width() / count;
      child->setGeometry(i * width, 0, width, space.height());
    } else {
      const int height = space.height() / count;
      child->setGeometry(0, i * height, space.width(), height);
    }
  }
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), factory_(TargetDBFactory()) {
  setObjectName(QStringLiteral("TMainForm"));
  mdi_area_ = new QMdiArea(this);
  mdi_area_->setObjectName(QStringLiteral("mdiArea"));
  page_control_ = new QTabBar(this);
  page_control_->setObjectName(QStringLiteral("pgcChild"));
  page_control_->setExpanding(false);
  page_control_->setDocumentMode(true);

  // The facade calls back into LogonForm, so the logon dialog is made only when a logon first
  // needs it.
  facade_ =
      std::make_unique<TDBFacade>(factory_.GetLogon(), [this] { return LogonForm().ShowLogon(); });
  // The form manager is given the MDI area and the tab strip, so the SQL and table-data windows it
  // opens appear there.
  form_manager_ = std::make_unique<TDBConvertFormManager>(this, mdi_area_, page_control_, factory_);
  // workspace_ is built from *form_manager_, so form_manager_ must be made first.
  workspace_ = std::make_unique<TWorkspace>(*form_manager_);

  CreateActions();
  CreateToolBar();
  auto* right = new QWidget(this);
  auto* right_layout = new QVBoxLayout(right);
  right_layout->setContentsMargins(0, 0, 0, 0);
  right_layout->setSpacing(0);
  right_layout->addWidget(page_control_);
  right_layout->addWidget(mdi_area_, 1);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(CreateLeftPanel());
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  setCentralWidget(splitter);
  CreateMenus();

  setWindowTitle(ToQ(kProductName));
  // The state is taken from the logon's connection, so a connection opened before the window
  // existed enables the logged-on actions at once.
  SetLoggedOn(factory_.GetLogon().IsConnected());
  // The starting size is 110 widths of "M" by 40 line heights, so it grows with the font.
  const QSize text = fontMetrics().size(0, QStringLiteral("M"));
  resize(text.width() * 110, text.height() * 40);
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateActions() {
  // Every table entry gets an action stored in actions_ by its enum value; Action() looks actions
  // up there.
  for (const MainActionText& text : MainActionTexts()) {
    QAction* action = NamedAction(this, ToQ(text.ObjectName), ToQ(text.Caption));
    if (!text.Hint.empty()) action->setToolTip(ToQ(text.Hint));
    // The status tip is set even for an empty hint, which leaves it blank.
    action->setStatusTip(ToQ(text.Hint));
    actions_[text.Action] = action;
  }
  const auto on = [this](MainAction action, auto handler) {
    connect(Action(action), &QAction::triggered, this, Guarded(handler));
  };
  on(MainAction::Logon, [this] { Logon(); });
  on(MainAction::Logoff, [this] { Logoff(); });
  on(MainAction::Query, [this] { form_manager_->OpenQuery(); });
  on(MainAction::OpenSql, [this] { OpenSqlFileChosen(); });
  on(MainAction::Exit, [this] { close(); });
  on(MainAction::ViewTableData, [this] { ViewTableData(); });
  on(MainAction::OneToOne, [this] { Run1To1Wizard(); });
  // The N to 1 wizard starts without asking for a source store type; the 1 to 1 wizard asks first
  // through Run1To1Wizard.
  on(MainAction::NToOne, [this] { RunWizard("ExcelSetToTable"); });
  on(MainAction::Open1To1Session, [this] { OpenSession("ExcelToTable"); });
  on(MainAction::OpenNTo1Session, [this] { OpenSession("ExcelSetToTable"); });
  on(MainAction::CreateBatchFile, [this] {
    // The creator is a temporary that lives only for the CreateBatchFile call.
    TLogonBatchFileCreator(nullptr, &factory_.GetLogon().LogonOption(), ProgramTaskScheduler())
        .CreateBatchFile(this);
  });
}

void TMainForm::CreateToolBar() {
  QToolBar* toolbar = addToolBar(QStringLiteral("Main"));
  toolbar->setObjectName(QStringLiteral("tlbMain"));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  toolbar->setMovable(false);
  const auto button = [toolbar](QAction* action, const QString& name) {
    toolbar->addAction(action);
    // widgetForAction returns the tool button just added, which then gets a name of its own.
    toolbar->widgetForAction(action)->setObjectName(name);
  };
  button(Action(MainAction::Logon), QStringLiteral("btnLogon"));
  button(Action(MainAction::Logoff), QStringLiteral("btnLogoff"));

  // Each drop-down shares the table's actions, so its items are enabled and disabled with the
  // rest.
  const auto drop_down = [this, toolbar](const QString& name, const QString& caption,
                                         const QString& menu_name,
                                         std::initializer_list<MainAction> items) {
    auto* menu = new QMenu(this);
    menu->setObjectName(menu_name);
    for (MainAction item : items)
      menu->addAction(Action(item));
    auto* tool = new QToolButton(toolbar);
    tool->setObjectName(name);
    tool->setText(caption);
    tool->setToolTip(caption);
    tool->setMenu(menu);
    // InstantPopup opens the menu on a click instead of running a default action.
    tool->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(tool);
    return menu;
  };
  drop_down(QStringLiteral("btnImport"), QStringLiteral("Import Excel"), QStringLiteral("pmWizard"),
            {MainAction::OneToOne, MainAction::NToOne});
  button(Action(MainAction::Query), QStringLiteral("btnQuery"));
  drop_down(QStringLiteral("btnOpenSession"), QStringLiteral("Open  Session"),
            QStringLiteral("pmSession"),
            {MainAction::Open1To1Session, MainAction::OpenNTo1Session});
  // The task list action is not in the table, so SetLoggedOn enables it on its own.
  task_list_ = NamedAction(this, QStringLiteral("actTaskList"), QStringLiteral("Select Task"));
  task_list_->setToolTip(QStringLiteral("Select Task"));
  connect(task_list_, &QAction::triggered, this,
          Guarded([this] { RunStartChoice(dialog_factory_.ShowStartTask(this)); }));
  button(task_list_, QStringLiteral("btnTaskList"));
}

QWidget* TMainForm::CreateLeftPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("pnlBg"));
  auto* schema_label = new QLabel(QStringLiteral("Schema"), panel);
  schema_label->setObjectName(QStringLiteral("lblSchema"));
  auto* schema_box = new QComboBox(panel);
  schema_box->setObjectName(QStringLiteral("cbbSchema"));
  schema_box->setEnabled(false);
  auto* tree = new QTreeWidget(panel);
  tree->setObjectName(QStringLiteral("tvDB"));
  tree_popup_ = new QMenu(this);
  tree_popup_->setObjectName(QStringLiteral("pmTree"));
  // The tree's popup holds the same wizard actions as the menus and the toolbar.
  tree_popup_->addAction(Action(MainAction::OneToOne));
  tree_popup_->addAction(Action(MainAction::NToOne));
  auto* strip = new QHBoxLayout;
  strip->addWidget(schema_label);
  strip->addWidget(schema_box, 1);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(strip);
  layout->addWidget(tree, 1);
  // The callback triggers the action rather than calling ViewTableData directly, so the same
  // connected handler runs for the menu and for the tree.
  object_view_ = new TDBObjectView(tree, schema_label, schema_box, tree_popup_,
                                   [this] { Action(MainAction::ViewTableData)->trigger(); });
  return panel;
}

void TMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("mmMain"));
  // Items made here are not in the action table, so SetLoggedOn leaves them enabled in both
  // states.
  const auto item = [this](QMenu* menu, const QString& name, const QString& caption,
                           const std::function<void()>& handler) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, Guarded(handler));
    return action;
  };

  QMenu* file = bar->addMenu(QStringLiteral("File"));
  // The File menu reuses table actions, so its items follow the logon state.
  for (MainAction action :
       {MainAction::OneToOne, MainAction::NToOne, MainAction::Query, MainAction::OpenSql,
        MainAction::Open1To1Session, MainAction::OpenNTo1Session, MainAction::Exit}) {
    file->addAction(Action(action));
  }

  QMenu* database = bar->addMenu(QStringLiteral("Database"));
  database->addAction(Action(MainAction::Logon));
  database->addAction(Action(MainAction::Logoff));
  item(database, QStringLiteral("miDatabaseInformation"), QStringLiteral("Database Information"),
       [this] { ShowDatabaseInformation(); });

  QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
  tools->addAction(Action(MainAction::CreateBatchFile));
  item(tools, QStringLiteral("miScheduledTasks"), QStringLiteral("Scheduled Tasks"),
       [this] { form_manager_->ShowTaskList(); });

  QMenu* options = bar->addMenu(QStringLiteral("Options"));
  item(options, QStringLiteral("miSettings"), QStringLiteral("Settings"),
       [this] { ShowOptions(); });

  window_menu_ = bar->addMenu(QStringLiteral("Window"));
  window_menu_->setObjectName(QStringLiteral("miWindow"));
  item(window_menu_, QStringLiteral("miArrange"), QStringLiteral("&Arrange"),
       [this] { mdi_area_->tileSubWindows(); });
  item(window_menu_, QStringLiteral("miCascade"), QStringLiteral("&Cascade"),
       [this] { mdi_area_->cascadeSubWindows(); });
  item(window_menu_, QStringLiteral("miClose"), QStringLiteral("C&lose"),
       [this] { mdi_area_->closeActiveSubWindow(); });
  item(window_menu_, QStringLiteral("miMinimizeAll"), QStringLiteral("&Minimize All"), [this] {
    for (QMdiSubWindow* child : mdi_area_->subWindowList())
      child->showMinimized();
  });
  item(window_menu_, QStringLiteral("miTileHorizontally"), QStringLiteral("Tile &Horizontally"),
       [this] { TileChildren(mdi_area_, false); });
  item(window_menu_, QStringLiteral("miTileVertically"), QStringLiteral("&Tile Vertically"),
       [this] { TileChildren(mdi_area_, true); });
  // Each time the Window menu opens, all its commands are enabled or disabled together by whether
  // any child window exists.
  connect(window_menu_, &QMenu::aboutToShow, this, [this] {
    const bool children = !mdi_area_->subWindowList().isEmpty();
    for (QAction* command : window_menu_->actions())
      command->setEnabled(children);
  });

  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  item(help, QStringLiteral("miContent"), QStringLiteral("Content"),
       [this] { OpenWithDesktop(HelpFilePath("index.html")); });
  help->addSeparator();
  item(help, QStringLiteral("miShowLog"), QStringLiteral("Show Log"),
       [this] { form_manager_->ShowLog(); });
  item(help, QStringLiteral("miOpenExceptionFile"), QStringLiteral("Open Exception File"),
       [this] { OpenWithDesktop(paths::AppDataDir("Vellutab") + "exception.log"); });
  help->addSeparator();
  const std::string& homepage = ProgramConfig().Homepage;
  const std::string& support = ProgramConfig().SupportEmail;
  // The homepage and support items are hidden when the program configuration has no value for
  // them.
  item(help, QStringLiteral("miHomepage"), QStringLiteral("Homepage"), [this, homepage] {
    OpenWithDesktop(homepage);
  })->setVisible(!homepage.empty());
  item(help, QStringLiteral("miSupportEmail"), QStringLiteral("Support Email"), [this, support] {
    OpenWithDesktop("mailto:" + support);
  })->setVisible(!support.empty());
  help->addSeparator();
  const std::string& update_server = ProgramConfig().UpdateServer;
  QAction* check_update =
      item(help, QStringLiteral("miCheckUpdate"), QStringLiteral("Check Update"),
           [this, update_server] { TNotifyUpdateDlg::CheckUpdate(this, update_server); });
  // Without an update server the item stays visible but disabled, and its text says it is not
  // configured.
  if (update_server.empty()) {
    check_update->setText(QStringLiteral("Check Update (not configured)"));
    check_update->setEnabled(false);
  }
  item(help, QStringLiteral("miAbout"), QStringLiteral("About Vellutab"),
       [this] { dialog_factory_.ShowAbout(this); });
}

TAccessLogonForm& TMainForm::LogonForm() {
  // The form is made on first use and parented to the main window, so Qt deletes it with the
  // window.
  if (logon_form_ == nullptr) logon_form_ = new TAccessLogonForm(factory_.GetLogon(), this);
  return *logon_form_;
}

bool TMainForm::LoggedOn() const {
  return facade_->IsConnected();
}

void TMainForm::SetLoggedOn(bool logged_on) {
  for (const auto& [action, qaction] : actions_) {
    // ViewTableData is skipped, so the object view keeps control of its state.
    if (action != MainAction::ViewTableData) qaction->setEnabled(EnabledInState(action, logged_on));
  }
  task_list_->setEnabled(logged_on);
}

void TMainForm::Logon() {
  // A Logon that returns false leaves the actions, the tree and the title unchanged.
  if (!facade_->Logon()) return;
  SetLoggedOn(true);
  // The tree is filled only after the actions are enabled, from the same factory the connection
  // belongs to.
  object_view_->Load(factory_);
  setWindowTitle(ToQ(kProductName));
}

void TMainForm::Logoff() {
  if (!facade_->Logoff()) return;
  SetLoggedOn(false);
  object_view_->Clear();
  setWindowTitle(ToQ(kNotLoggedOnCaption));
  // The open child windows are closed last, after the state and the title have changed.
  form_manager_->CloseAll();
}

void TMainForm::ViewTableData() {
  const std::string name = object_view_->SelectedTableOrView();
  // An empty name means no table or view is selected in the tree, so a message is shown and
  // nothing opens.
  if (name.empty()) {
    QMessageBox::information(this, windowTitle(), QStringLiteral("Please select a table or view."));
    return;
  }
  // The dictionary builds the select statement for the current schema and the selected name.
  form_manager_->OpenTableData(
      factory_.GetDictionary().SelectAllSql(object_view_->CurrentSchema(), name));
}

void TMainForm::ShowDatabaseInformation() {
  const TDBConvertApp& app = DBConvertApp();
  vellutab::ui::ShowDatabaseInformation(
      this, DatabaseInformationText(app.SourceDBInfo(), app.DestDBInfo()));
}

void TMainForm::ShowOptions() {
  // The table creator is looked up by the database type, and its field type names fill the load
  // options dialog.
  const auto creator =
      CreateByRole<TTableCreator>(factory_.GetDBType(), "TableCreator", "TTableCreator");
  ShowLoadOptions(this, creator->FieldTypeNames());
}

void TMainForm::Run1To1Wizard() {
  const std::string store_type = SelectSourceStoreType(this);
  // An empty store type starts no wizard.
  if (!store_type.empty()) RunWizard("ExcelToTable", "", store_type);
}

void TMainForm::RunWizard(const std::string& convert_type, const std::string& session_path,
                          const std::string& source_store_type) {
  TConvertTypeOptions type = TConvertTypeOptions::FromTypeName(convert_type);
  type.SourceStoreType = source_store_type;
  const std::unique_ptr<TConvertWizard> wizard =
      CreateConvertWizard(type, factory_.GetDictionary());
  TWizardWindow window(*wizard, this);
  // Without a session path the wizard starts fresh; with one it opens that session.
  if (session_path.empty()) {
    wizard->Start();
  } else {
    wizard->OpenSession(session_path);
  }
  // A wizard that is already finished after Start or OpenSession shows no window; either way the
  // main window is brought back to the front.
  if (!wizard->Finished()) window.exec();
  raise();
  activateWindow();
}

void TMainForm::OpenSession(const std::string& convert_type) {
  const bool one_to_one = convert_type == "ExcelToTable";
  // The filter is written as "description|pattern" and QtFileFilter converts it, with .xlf for 1
  // to 1 sessions and .xln for N to 1 sessions.
  QFileDialog dialog(this, QStringLiteral("Open"), QString(),
                     QtFileFilter(one_to_one ? "1 To 1 Excel Import Session (*.xlf)|*.xlf"
                                             : "N To 1 Excel Import Session (*.xln)|*.xln"));
  dialog.setObjectName(QStringLiteral("dlgOpen"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(one_to_one ? QStringLiteral("xlf") : QStringLiteral("xln"));
  // Cancelling or choosing nothing returns without starting a wizard.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  RunWizard(convert_type, FromQ(dialog.selectedFiles().constFirst()));
}

void TMainForm::OpenSqlFileChosen() {
  QFileDialog dialog(this, QStringLiteral("Open"), QString(),
                     QtFileFilter("Sql File (*.sql)|*.sql"));
  dialog.setObjectName(QStringLiteral("dlgOpen"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("sql"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  form_manager_->OpenSqlFile(FromQ(dialog.selectedFiles().constFirst()));
}

void TMainForm::OpenWithDesktop(const std::string& target) {
  // ShellOpen gives back failure text that is empty on success; any other text is turned into a
  // message through ShellOpenCode.
  const std::string failure = ShellOpen(target);
  if (!failure.empty()) {
    QMessageBox::warning(this, windowTitle(), ToQ(ShellOpenMessage(ShellOpenCode(failure))));
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // shown_ keeps the first-show work to one run even though the window can be shown again.
  if (shown_) return;
  shown_ = true;
  // The logon dialog opens once the window is on screen, not from inside its show event.
  QTimer::singleShot(0, this, Guarded([this] { FirstShow(); }));
}

void TMainForm::FirstShow() {
  // The update check runs before the logon is offered.
  TNotifyUpdateDlg::NotifyUpdate(this, ProgramConfig().UpdateServer);
  // When the window is still not logged on after the logon action, for example because it was
  // cancelled, the start dialog is skipped.
  if (!LoggedOn()) Action(MainAction::Logon)->trigger();
  // ShowStartTaskOnce is used here, while the Select Task button calls ShowStartTask.
  if (LoggedOn()) RunStartChoice(dialog_factory_.ShowStartTaskOnce(this));
}

void TMainForm::RunStartChoice(const TStartTaskChoice& choice) {
  using Kind = TStartTaskChoice::Kind;
  switch (choice.What) {
    case Kind::None:
      return;
    case Kind::Wizard1To1:
      Run1To1Wizard();
      return;
    case Kind::WizardNTo1:
      RunWizard("ExcelSetToTable");
      return;
    case Kind::OpenSession1To1:
    // Both session kinds share one path: an empty SessionPath asks for the file, and a recent one
    // opens directly.
    case Kind::OpenSessionNTo1: {
      const std::string type =
          choice.What == Kind::OpenSession1To1 ? "ExcelToTable" : "ExcelSetToTable";
      if (choice.SessionPath.empty()) {
        OpenSession(type);
      } else {
        RunWizard(type, choice.SessionPath);
      }
      return;
    }
  }
}

}  // namespace vellutab::ui
