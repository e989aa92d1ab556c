// The main window in a real (offscreen) window: logons through the dialog to engine-made .mdb and
// .accdb files, the states, the tab strip of the SQL windows, the information box and the
// exception hook.

#include "ui/main_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/application.h"
#include "dac/access_file_creator.h"
#include "dac/uni_connection.h"
#include "dac/uni_query.h"
#include "database/factory/db_factories.h"
#include "modal_answers.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/temp_dir.h"
#include "test_database.h"
#include "ui/form_managers.h"
#include "ui/interactive_program.h"
#include "ui/mdi_pager.h"

namespace vellutab::ui {
namespace {

using testing::ModalAnswer;
using testing::RunAnswering;

// A database with the tables "Orders" (two rows) and "Order Details" (one row).
void MakeDatabase(const std::string& path, const std::string& password) {
  // Builds the two tables through the shared test helper, passing on the password; an empty
  // password gives a file without one.
  testing::MakeDatabase(
      path,
      {"create table Orders (Id long primary key, Customer text(50))",
       "insert into Orders values (1, 'Anna')", "insert into Orders values (2, 'Bruno')",
       "create table [Order Details] (Id long, Item text(20))",
       "insert into [Order Details] values (1, 'Tea')"},
      password);
}

template <class T>
T* Child(QObject* parent, const char* name) {
  // A missing child fails the test with its name and yields nullptr.
  T* child = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// The logon dialog filled and "Connect" pressed.
ModalAnswer Fill(const std::string& file, const std::string& password = "") {
  // The answer applies to the dialog named by its first member: it fills the file and password,
  // then presses Connect.
  return {QStringLiteral("TAccessLogonForm"), [file, password](QWidget* dialog) {
            Child<QLineEdit>(dialog, "edtAccessFile")->setText(QString::fromStdString(file));
            Child<QLineEdit>(dialog, "edtPassword")->setText(QString::fromStdString(password));
            Child<QAbstractButton>(dialog, "btnConnect")->click();
          }};
}

ModalAnswer Cancel(const QString& window) {
  // Closing the dialog stands for cancelling it without connecting.
  return {window, [](QWidget* dialog) { dialog->close(); }};
}

class MainFormTest : public ::testing::Test {
 protected:
  // Logging off before and after each test keeps a logon from leaking between tests through the
  // shared factory.
  void SetUp() override { TargetDBFactory().GetLogon().Logoff(); }
  void TearDown() override { TargetDBFactory().GetLogon().Logoff(); }

  bool Logon(TMainForm& form, std::vector<ModalAnswer> answers) {
    // RunAnswering answers, in the given order, the modal dialogs the trigger opens. The result is
    // whether the form ended up logged on.
    RunAnswering([&] { form.Action(MainAction::Logon)->trigger(); }, std::move(answers));
    return form.LoggedOn();
  }

  QStringList TreeNames(TMainForm& form) {
    QStringList names;
    auto* tree = Child<QTreeWidget>(&form, "tvDB");
    // An empty tree yields an empty list. Otherwise the table names are read under the first child
    // of the first top-level item.
    if (tree->topLevelItemCount() == 0) return names;
    QTreeWidgetItem* tables = tree->topLevelItem(0)->child(0);
    for (int i = 0; i < tables->childCount(); ++i)
      names << tables->child(i)->text(0);
    return names;
  }

  vellutab::testing::TempDir dir_;
};

TEST_F(MainFormTest, LogsOnToMdbAndAccdbFilesWithAndWithoutPassword) {
  struct Case {
    std::string file;
    std::string password;
  };
  // All four combinations are covered: .mdb and .accdb files, each with and without a password.
  for (const Case& c : {Case{"plain.mdb", ""}, Case{"locked.mdb", "pw1"}, Case{"plain.accdb", ""},
                        Case{"locked.accdb", "pw2"}}) {
    SCOPED_TRACE(c.file);
    const std::string path = dir_.File(c.file);
    MakeDatabase(path, c.password);
    TMainForm form;
    ASSERT_TRUE(Logon(form, {Fill(path, c.password)}));
    EXPECT_EQ(form.windowTitle(), "Vellutab");
    // The tree lists "Order Details" before "Orders".
    EXPECT_EQ(TreeNames(form), (QStringList{"Order Details", "Orders"}));
    // While logged on, Logon is disabled and every action listed below is enabled.
    EXPECT_FALSE(form.Action(MainAction::Logon)->isEnabled());
    for (MainAction action : {MainAction::Logoff, MainAction::Query, MainAction::OpenSql,
                              MainAction::OneToOne, MainAction::NToOne, MainAction::Open1To1Session,
                              MainAction::OpenNTo1Session, MainAction::CreateBatchFile}) {
      EXPECT_TRUE(form.Action(action)->isEnabled()) << static_cast<int>(action);
    }
    EXPECT_TRUE(Child<QWidget>(&form, "btnTaskList")->isEnabled());
    // Logoff reverses all of this: the title changes, Logon is enabled again, the task list button
    // is disabled and the tree is empty.
    form.Logoff();
    EXPECT_EQ(form.windowTitle(), "Vellutab -- Not Logged On");
    EXPECT_TRUE(form.Action(MainAction::Logon)->isEnabled());
    EXPECT_FALSE(form.Action(MainAction::Query)->isEnabled());
    EXPECT_FALSE(Child<QWidget>(&form, "btnTaskList")->isEnabled());
    EXPECT_TRUE(TreeNames(form).isEmpty());
  }
}

TEST_F(MainFormTest, WrongPasswordReportsAndStaysLoggedOff) {
  const std::string path = dir_.File("locked.accdb");
  MakeDatabase(path, "right");
  TMainForm form;
  QString reported;
  QString status;
  // Three dialogs are answered in order: the logon filled with the wrong password, the error
  // report, and the logon dialog shown again, which is cancelled.
  const int answered = RunAnswering(
      [&] { form.Action(MainAction::Logon)->trigger(); },
      {Fill(path, "wrong"),
       {QStringLiteral("TExceptionReportDlg"),
        [&](QWidget* box) {
          reported = box->windowTitle() + ": " + Child<QLabel>(box, "lblMessage")->text();
          // The status label on the report's parent is read while the report is still open.
          status = Child<QWidget>(box->parentWidget(), "lblConnect")->property("text").toString();
          box->close();
        }},
       Cancel(QStringLiteral("TAccessLogonForm"))});
  // A count of three shows that the logon dialog came back after the error.
  EXPECT_EQ(answered, 3);
  EXPECT_TRUE(reported.startsWith("Error Message: ")) << reported.toStdString();
  EXPECT_TRUE(reported.contains("Please close Access file")) << reported.toStdString();
  EXPECT_EQ(status, "Cannot Connect.");
  EXPECT_FALSE(form.LoggedOn());
  // After a failed logon the title stays plain "Vellutab", not the "Not Logged On" form seen after
  // Logoff.
  EXPECT_EQ(form.windowTitle(), "Vellutab");
  EXPECT_TRUE(form.Action(MainAction::Logon)->isEnabled());
}

TEST_F(MainFormTest, ConnectingToAMissingFileCreatesIt) {
  const std::string path = dir_.File("fresh.accdb");
  TMainForm form;
  // Connecting to a file that does not exist creates it, with the given password, and its tree has
  // no tables.
  ASSERT_TRUE(Logon(form, {Fill(path, "new")}));
  EXPECT_TRUE(files::FileExists(path));
  EXPECT_TRUE(TreeNames(form).isEmpty());
}

TEST_F(MainFormTest, ShowingTheWindowAsksForALogonAndACancelLeavesItLoggedOff) {
  TMainForm form;
  const int answered =
      RunAnswering([&] { form.show(); }, {Cancel(QStringLiteral("TAccessLogonForm"))});
  EXPECT_EQ(answered, 1);
  EXPECT_FALSE(form.LoggedOn());
  EXPECT_EQ(form.windowTitle(), "Vellutab");
  EXPECT_TRUE(form.Action(MainAction::Logon)->isEnabled());
}

TEST_F(MainFormTest, TabStripFollowsTheSqlWindows) {
  const std::string path = dir_.File("tabs.mdb");
  MakeDatabase(path, "");
  TMainForm form;
  ASSERT_TRUE(Logon(form, {Fill(path)}));
  auto* tabs = Child<QTabBar>(&form, "pgcChild");
  auto* area = Child<QMdiArea>(&form, "mdiArea");
  // The strip stays hidden until a SQL window exists. Each Query opens one tab, captioned " Query"
  // with a leading space.
  EXPECT_TRUE(tabs->isHidden());
  for (int i = 0; i < 3; ++i)
    form.Action(MainAction::Query)->trigger();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_FALSE(tabs->isHidden());
  EXPECT_EQ(tabs->tabText(0), " Query");
  const auto active_caption = [&] { return area->activeSubWindow()->windowTitle(); };

  TMDIPager& pager = form.FormManager().Pager();
  // Renaming to blanks keeps the old caption. Renaming to "Second" changes both the tab and the
  // window title.
  RunAnswering([&] { pager.RenameTab(1); },
               {{QStringLiteral("TTabRenameDlg"), [](QWidget* dialog) {
                   Child<QLineEdit>(dialog, "edtNewName")->setText(QStringLiteral("   "));
                   static_cast<QDialog*>(dialog)->accept();
                 }}});
  EXPECT_EQ(tabs->tabText(1), " Query");
  RunAnswering([&] { pager.RenameTab(1); },
               {{QStringLiteral("TTabRenameDlg"), [](QWidget* dialog) {
                   Child<QLineEdit>(dialog, "edtNewName")->setText(QStringLiteral("Second"));
                   static_cast<QDialog*>(dialog)->accept();
                 }}});
  EXPECT_EQ(tabs->tabText(1), "Second");
  // These captions are set on the bar only, so the windows behind tabs 0 and 2 keep the title "
  // Query".
  tabs->setTabText(2, QStringLiteral("Third"));
  tabs->setTabText(0, QStringLiteral("First"));

  pager.CloseTab(0);  // the first closed: the last becomes active
  QApplication::processEvents();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Third");
  // The current tab reads "Third", but the active window's title is still " Query", because
  // setTabText changed only the bar.
  EXPECT_EQ(active_caption(), " Query");
  // Closing index 1 ("Third") leaves "Second", whose window title was set through RenameTab.
  pager.CloseTab(1);  // another one closed: the one before it
  QApplication::processEvents();
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Second");
  EXPECT_EQ(active_caption(), "Second");

  form.Action(MainAction::Query)->trigger();
  form.Action(MainAction::Query)->trigger();
  // Logoff closes every SQL window, including the two just opened, and hides the strip.
  form.Logoff();
  QApplication::processEvents();
  EXPECT_EQ(tabs->count(), 0);
  EXPECT_TRUE(tabs->isHidden());
  EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(MainFormTest, ViewTableDataShowsTheRowsOfTheSelectedTable) {
  const std::string path = dir_.File("view.mdb");
  MakeDatabase(path, "");
  TMainForm form;
  ASSERT_TRUE(Logon(form, {Fill(path)}));
  QString message;
  // With no table selected in the tree, the action only shows a message box.
  RunAnswering([&] { form.Action(MainAction::ViewTableData)->trigger(); },
               {{QStringLiteral("QMessageBox"), [&](QWidget* box) {
                   message = static_cast<QMessageBox*>(box)->text();
                   box->close();
                 }}});
  EXPECT_EQ(message, "Please select a table or view.");

  auto* tree = Child<QTreeWidget>(&form, "tvDB");
  QTreeWidgetItem* tables = tree->topLevelItem(0)->child(0);
  // Each table in tree order gets its own window, so children[0] holds "Order Details" and
  // children[1] holds "Orders".
  for (int i = 0; i < tables->childCount(); ++i) {
    tree->setCurrentItem(tables->child(i));
    form.Action(MainAction::ViewTableData)->trigger();
  }
  auto* tabs = Child<QTabBar>(&form, "pgcChild");
  ASSERT_EQ(tabs->count(), 2);
  const QList<QMdiSubWindow*> children = Child<QMdiArea>(&form, "mdiArea")->subWindowList();
  ASSERT_EQ(children.size(), 2);
  // "Order Details" needs its brackets; "Orders" loses them.
  auto* details = Child<QPlainTextEdit>(children[0]->widget(), "edtSql");
  EXPECT_EQ(details->toPlainText(), "select * from [Order Details]");
  QAbstractItemModel* details_rows = Child<QTableView>(children[0]->widget(), "SqlGrid")->model();
  ASSERT_EQ(details_rows->rowCount(), 1);
  // Column 1 is Item: the single "Order Details" row reads "Tea", and the second "Orders" row
  // reads "Bruno".
  EXPECT_EQ(details_rows->index(0, 1).data().toString(), "Tea");
  EXPECT_EQ(Child<QPlainTextEdit>(children[1]->widget(), "edtSql")->toPlainText(),
            "select * from Orders");
  QAbstractItemModel* orders_rows = Child<QTableView>(children[1]->widget(), "SqlGrid")->model();
  ASSERT_EQ(orders_rows->rowCount(), 2);
  EXPECT_EQ(orders_rows->index(1, 1).data().toString(), "Bruno");
}

TEST_F(MainFormTest, DatabaseInformationNamesTheTargetAndCopies) {
  const std::string path = dir_.File("info.accdb");
  MakeDatabase(path, "");
  TMainForm form;
  ASSERT_TRUE(Logon(form, {Fill(path)}));
  QString text;
  RunAnswering([&] { form.ShowDatabaseInformation(); },
               {{QStringLiteral("TDBInfoDlg"), [&](QWidget* dialog) {
                   // Copy is triggered inside the dialog; the clipboard must then hold exactly the
                   // dialog's text.
                   dialog->findChild<QAction*>(QStringLiteral("actCopy"))->trigger();
                   text = Child<QPlainTextEdit>(dialog, "memInfo")->toPlainText();
                   dialog->close();
                 }}});
  // The text begins with the target section header, the type Access and a version line.
  EXPECT_TRUE(text.startsWith("[Target DB]\nDB Type: Access\nVersion: ")) << text.toStdString();
  EXPECT_EQ(QApplication::clipboard()->text(), text);
}

// An object whose events raise, as a broken handler would.
class Thrower : public QObject {
 public:
  // Every event sent to this object throws, for any event type.
  bool event(QEvent*) override { throw Error("the handler broke"); }
};

TEST_F(MainFormTest, ExceptionsReachTheExceptionLogAndTheReportWindow) {
  QString shown;
  Thrower thrower;
  QEvent event(QEvent::User);
  // The Error thrown inside sendEvent ends in the report window with the title "Error Message" and
  // the thrown text.
  RunAnswering([&] { QApplication::sendEvent(&thrower, &event); },
               {{QStringLiteral("TExceptionReportDlg"), [&](QWidget* box) {
                   shown = box->windowTitle() + ": " + Child<QLabel>(box, "lblMessage")->text();
                   box->close();
                 }}});
  EXPECT_EQ(shown, "Error Message: the handler broke");
  // A handler of a window that raises is reported the same way.
  TMainForm form;
  // Connecting to a file in a folder that does not exist raises inside the logon handling; the
  // report is closed and the dialog shown again is cancelled.
  RunAnswering([&] { form.Action(MainAction::Logon)->trigger(); },
               {Fill(dir_.File("missing-folder/x.mdb")),
                {QStringLiteral("TExceptionReportDlg"), [](QWidget* box) { box->close(); }},
                Cancel(QStringLiteral("TAccessLogonForm"))});
  // Both errors are also appended to exception.log in the app data folder named after the
  // application.
  const std::string log =
      testing::ReadFile(paths::AppDataDir(TApp::Instance().AppName) + "exception.log");
  EXPECT_NE(log.find("the handler broke"), std::string::npos) << log;
  EXPECT_NE(log.find("not exists."), std::string::npos) << log;
}

}  // namespace
}  // namespace vellutab::ui
