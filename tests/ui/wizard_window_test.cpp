// The import wizards in their window, opened from the main window: the pages' widgets follow
// their controllers, messages appear as message boxes, and a saved session reopens on its summary.

#include "ui/wizard_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include <gtest/gtest.h>

#include "dac/access_file_creator.h"
#include "dac/uni_connection.h"
#include "dac/uni_query.h"
#include "database/factory/db_factories.h"
#include "modal_answers.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"
#include "test_database.h"
#include "ui/control_binder.h"
#include "ui/logic/forms/convert_wizard.h"
#include "ui/logic/start_task.h"
#include "ui/main_form.h"
#include "ui/session_save_dlg.h"
#include "wizard_driving.h"
#include "xlsx_writer.h"

namespace vellutab::ui {
namespace {

using testing::ModalAnswer;
using testing::OnPage;
using testing::Press;
using testing::RunAnswering;
using testing::TypePath;
using workbook::Cell;

// Builds an answer for the next window of class QMessageBox that copies the box's text into the
// caller's string and closes the box, so the code that opened it can go on. The string is captured
// by reference and must outlive the RunAnswering call that uses the answer.
ModalAnswer Message(QString& text) {
  return {QStringLiteral("QMessageBox"), [&text](QWidget* box) {
            text = static_cast<QMessageBox*>(box)->text();

            box->close();
          }};
}

// Gives each test a fresh target database, logged on, holding an empty Orders table, plus a
// workbook whose single "Orders" sheet has a header row and three data rows: (1, C1), (2, C2) and
// (3, C3). TearDown logs off, so the next test's SetUp logs on to its own new file.
class WizardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string database = dir_.File("target.mdb");
    testing::MakeDatabase(database, {"create table Orders (Id long, Customer text(50))"});
    // The wizards read their destination tables from this logon's dictionary, so a failed logon
    // ends the test here rather than in a wizard page.
    ASSERT_TRUE(TargetDBFactory().GetLogon().LogonFromParams({"database=" + database}));
    book_ = dir_.File("orders.xlsx");
    workbook::SheetRows rows = {{Cell(std::string("Id")), Cell(std::string("Customer"))}};
    // A header plus three rows makes four sheet rows, which is why the tests expect "3 Rows" on
    // the label but 4 rows in the grid.
    for (int i = 1; i <= 3; ++i)
      rows.push_back({Cell(double(i)), Cell("C" + std::to_string(i))});
    workbook::WriteXlsx(book_, {{"Orders", rows}});
  }
  void TearDown() override { TargetDBFactory().GetLogon().Logoff(); }

  vellutab::testing::TempDir dir_;
  std::string book_;
};

// The answers are used in the order the windows open. OK on the file type dialog opens the wizard.
// Next with no file typed is refused by a message box. The fourth answer then fills in the source
// page and walks on to the summary.
TEST_F(WizardWindowTest, OneToOnePagesFollowTheirControllers) {
  TMainForm form;
  QString refused;
  QString title;
  QString sheet;
  QString rows;
  int grid_rows = 0;
  QString table;
  QString summary;
  const int answered = RunAnswering(
      [&] { form.Action(MainAction::OneToOne)->trigger(); },
      {{QStringLiteral("TSelectSourceFileTypeDlg"),
        [](QWidget* dialog) { Press(dialog, "btnOK"); }},
       {QStringLiteral("TWizardDlg"), [](QWidget* window) { Press(window, "btnNext"); }},
       Message(refused),
       {QStringLiteral("TWizardDlg"), [&](QWidget* window) {
          // The title is read before the path is typed, while the window still shows the source
          // page.
          title = window->windowTitle();
          // Leaving the edit emits editingFinished, which makes the page load the workbook, so the
          // sheet, row label and grid below are read only after this line.
          TypePath(window, "edtDataFile", book_);
          sheet = OnPage<QComboBox>(window, "cbbSheet")->currentText();
          rows = OnPage<QLabel>(window, "lblRows")->text();
          // The grid also shows the header row, so it has one row more than the three the label
          // counts.
          grid_rows = OnPage<QTableWidget>(window, "grdSheet")->rowCount();
          Press(window, "btnNext");
          // The target page proposes the table named like the sheet, and Orders exists in the
          // database made by SetUp.
          table = OnPage<QComboBox>(window, "cbbDestTable")->currentText();
          Press(window, "btnNext");
          summary = OnPage<QPlainTextEdit>(window, "memSummary")->toPlainText();
          // Cancel closes the wizard from the summary page, so no rows are imported.
          Press(window, "btnCancel");
        }}});
  // Four answers were listed, so this checks that the refusal and the second wizard answer were
  // both reached.
  EXPECT_EQ(answered, 4);
  EXPECT_EQ(refused, "Please select data file.");
  EXPECT_EQ(title, "Source");
  EXPECT_EQ(sheet, "Orders");
  EXPECT_EQ(rows, "3 Rows");
  EXPECT_EQ(grid_rows, 4);
  EXPECT_EQ(table, "Orders");
  EXPECT_TRUE(summary.startsWith("From : ")) << summary.toStdString();
}

// The many-to-one wizard opens on a folder page with no Back button. Choosing the "*.xlsx" filter
// and pressing Preview counts the one workbook copied into the folder. Next then shows the source
// page, where the data file is that workbook and the path box is disabled.
TEST_F(WizardWindowTest, NToOneShowsTheFolderPageFirst) {
  const std::string folder = dir_.File("books");
  std::filesystem::create_directory(folder);
  // Copying the fixture's workbook makes the folder hold exactly one file for the "*.xlsx" filter.
  std::filesystem::copy_file(book_, folder + "/a.xlsx");
  TMainForm form;
  QString count;
  QString first_file;
  bool file_box_enabled = true;
  RunAnswering(
      [&] { form.Action(MainAction::NToOne)->trigger(); },
      {{QStringLiteral("TWizardDlg"), [&](QWidget* window) {
          EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("btnBack"))->isVisible());
          TypePath(window, "edtDataFolder", folder);
          auto* filter = OnPage<QComboBox>(window, "cbbFilter");
          EXPECT_EQ(filter->currentText(), "*.xls");
          filter->setCurrentIndex(1);
          // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
          // test emits it itself to reach the page's handler.
          emit filter->activated(1);  // "*.xlsx"
          OnPage<QPushButton>(window, "btnPreview")->click();
          count = OnPage<QLabel>(window, "lblFileCount")->text();
          Press(window, "btnNext");
          first_file = OnPage<TPathComboEdit>(window, "edtDataFile")->Combo()->currentText();
          file_box_enabled = OnPage<TPathComboEdit>(window, "edtDataFile")->isEnabled();
          Press(window, "btnCancel");
        }}});
  EXPECT_EQ(count, "Files : 1");
  EXPECT_EQ(first_file.toStdString(), folder + "/a.xlsx");
  EXPECT_FALSE(file_box_enabled);
}

}  // namespace
}  // namespace vellutab::ui

namespace vellutab::ui {
namespace {

// Saves a session through the wizard classes directly, then opens the task list from the main
// window. The start dialog's recent menu for one-to-one sessions lists that file, and choosing it
// reopens the wizard on its summary page.
TEST_F(WizardWindowTest, StartDialogReopensARecentSessionOnItsSummary) {
  // A session saved by the wizard is in the recent list of its kind.
  TMainForm form;
  const std::string session = dir_.File("recent.xlf");
  T1To1Wizard saved(TConvertTypeOptions::FromTypeName("ExcelToTable"),
                    TargetDBFactory().GetDictionary());
  saved.Start();
  saved.SourceSet().SetDataFileName(book_);
  // Copies the source page's settings, including the data file, into the session before it is
  // written to disk.
  saved.SourceSet().SaveSessionOptions();
  saved.Session().SaveToFile(session);

  bool shows_on_start = true;
  QString title;
  QString file;
  RunAnswering([&] { form.findChild<QAction*>(QStringLiteral("actTaskList"))->trigger(); },
               {{QStringLiteral("TStartTaskDlg"),
                 [&](QWidget* dialog) {
                   // Clicking the box turns off the start dialog's show-on-start setting at once,
                   // as the read on the next line shows.
                   dialog->findChild<QCheckBox*>(QStringLiteral("chkNotShowOnStart"))->click();
                   shows_on_start = ShowOnStart();
                   auto* recent = dialog->findChild<QToolButton*>(QStringLiteral("btnSession1To1"));
                   ASSERT_FALSE(recent->menu()->actions().isEmpty());
                   EXPECT_EQ(recent->menu()->actions().front()->text().toStdString(), session);
                   // Triggering the menu item closes the start dialog and opens the wizard, which
                   // the next answer handles.
                   recent->menu()->actions().front()->trigger();
                 }},
                {QStringLiteral("TWizardDlg"), [&](QWidget* window) {
                   title = window->windowTitle();
                   // Two Backs go from the summary through the target page to the source page,
                   // where the reopened session's data file is shown.
                   Press(window, "btnBack");
                   Press(window, "btnBack");
                   file = OnPage<TPathComboEdit>(window, "edtDataFile")->Combo()->currentText();
                   Press(window, "btnCancel");
                 }}});
  EXPECT_FALSE(shows_on_start);
  // Every test in the process shares one configuration folder, so the setting is turned back on
  // for the tests that follow.
  SetShowOnStart(true);
  EXPECT_EQ(title, "Summary");
  EXPECT_EQ(file.toStdString(), book_);
}

}  // namespace
}  // namespace vellutab::ui

namespace vellutab::ui {
namespace {

// The first OK, with no name entered, is refused by a message box. The name "my orders" is then
// saved as my_orders.xlf under docs/Vellutab: the space becomes an underscore and the extension is
// added. The saved file becomes the first recent session.
TEST_F(WizardWindowTest, SaveSessionDialogCompletesTheNameAndSaves) {
  // Points the documents folder at the test's own directory for this test only, so the expected
  // path can be built from dir_.
  const vellutab::testing::ScopedEnv documents("XDG_DOCUMENTS_DIR", dir_.File("docs"));
  T1To1Wizard wizard(TConvertTypeOptions::FromTypeName("ExcelToTable"),
                     TargetDBFactory().GetDictionary());
  wizard.Start();
  wizard.SourceSet().SetDataFileName(book_);
  wizard.SourceSet().SaveSessionOptions();
  QString refused;
  QString caption;
  bool saved = false;
  RunAnswering(
      [&] { saved = SaveSessionInteractively(nullptr, wizard.Session()); },
      {{QStringLiteral("TSessionSaveDlg"),
        [](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click(); }},
       Message(refused),
       {QStringLiteral("TSessionSaveDlg"), [&](QWidget* dialog) {
          caption = dialog->findChild<QLabel*>(QStringLiteral("lblSession"))->text();
          dialog->findChild<QLineEdit*>(QStringLiteral("edtSessionFile"))
              ->setText(QStringLiteral("my orders"));
          dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        }}});
  // The exact text the dialog shows, compared character for character.
  EXPECT_EQ(refused, "Please choose/enter Sessoin file.");
  EXPECT_TRUE(caption.startsWith("Save Session (From : ")) << caption.toStdString();
  EXPECT_TRUE(saved);
  const std::string file = dir_.File("docs/Vellutab/my_orders.xlf");
  EXPECT_EQ(wizard.Session().FileName, file);
  EXPECT_NE(vellutab::testing::ReadFile(file).find(book_), std::string::npos);
  EXPECT_EQ(RecentSessions(false).front(), file);
}

}  // namespace
}  // namespace vellutab::ui

namespace vellutab::ui {
namespace {

// A workbook whose sheet names a table that does not exist in the database. From the target page,
// New Table proposes that name and creates the table with the sheet's header row as its fields.
// The wizard then selects the new table.
TEST_F(WizardWindowTest, NewTableFromTheTargetPageTakesTheWorkbooksColumns) {
  const std::string other = dir_.File("Customers.xlsx");
  workbook::WriteXlsx(other, {{"Customers",
                               {{Cell(std::string("Code")), Cell(std::string("Amount"))},
                                {Cell(std::string("A1")), Cell(12.5)}}}});
  TMainForm form;
  QString proposed;
  QString selected;
  QString created;
  RunAnswering([&] { form.RunWizard("ExcelToTable"); },
               {{QStringLiteral("TWizardDlg"),
                 [&](QWidget* window) {
                   TypePath(window, "edtDataFile", other);
                   Press(window, "btnNext");
                   auto* new_table = OnPage<QAbstractButton>(window, "btnNewTable");
                   EXPECT_TRUE(new_table->isEnabled());
                   // The click returns only after the create dialog and the message form, answered
                   // by the next two entries, have closed, so the selection is read after the
                   // table exists.
                   new_table->click();
                   selected = OnPage<QComboBox>(window, "cbbDestTable")->currentText();
                   Press(window, "btnCancel");
                 }},
                {QStringLiteral("TCreateTableDlg"),
                 [&](QWidget* dialog) {
                   proposed = dialog->findChild<QLineEdit*>(QStringLiteral("edtTableName"))->text();
                   dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
                 }},
                {QStringLiteral("TSqlMessageForm"), [&](QWidget* form_message) {
                   created = form_message->findChild<QLabel*>(QStringLiteral("txtMessage"))->text();
                   form_message->close();
                 }}});
  EXPECT_EQ(created, "Table created.");
  EXPECT_EQ(proposed, "Customers");
  EXPECT_EQ(selected, "Customers");
  // Reads the new table's fields back from the dictionary, in the sheet's column order.
  const std::vector<std::string> fields =
      TargetDBFactory().GetDictionary().GetFieldNames("", "Customers");
  EXPECT_EQ(fields, (std::vector<std::string>{"Code", "Amount"}));
}

}  // namespace
}  // namespace vellutab::ui

namespace vellutab::ui {
namespace {

// Builds the window by hand with a URL source, against a local server whose "/slow" answer keeps
// the download running. A timer presses Stop partway through. Stopping leaves no file, and Next
// then reports that the file is missing.
TEST_F(WizardWindowTest, StopEndsADownloadAndTheAddressPageSaysItIsIncomplete) {
  vellutab::testing::LoopbackServer server;
  TConvertTypeOptions type = TConvertTypeOptions::FromTypeName("ExcelToTable");
  type.SourceStoreType = "Url";
  T1To1Wizard wizard(type, TargetDBFactory().GetDictionary());
  TWizardWindow window(wizard);
  wizard.Start();
  window.show();
  auto* url = OnPage<QLineEdit>(&window, "edtUrl");
  url->setText(QString::fromStdString(server.Url("/slow")));
  emit url->editingFinished();
  const std::string file = dir_.File("slow.xls");
  auto* save_to = OnPage<QLineEdit>(&window, "edtSaveToFileName");
  save_to->setText(QString::fromStdString(file));
  emit save_to->editingFinished();
  auto* stop = OnPage<QPushButton>(&window, "btnStop");
  bool stop_enabled = false;
  // Pressed while the download runs: the page handles events between chunks.
  QTimer::singleShot(100, &window, [&] {
    stop_enabled = stop->isEnabled();
    stop->click();
  });
  // The click does not return until the download ends, so the timer's lambda runs inside it, and
  // the checks below see the page after the stop.
  OnPage<QPushButton>(&window, "btnSaveFile")->click();
  EXPECT_TRUE(stop_enabled);
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_TRUE(OnPage<QPushButton>(&window, "btnSaveFile")->isEnabled());
  EXPECT_FALSE(std::filesystem::exists(file));  // a stopped download leaves no file
  QString said;
  // Next on the address page checks that the saved file exists and refuses with a message box.
  RunAnswering([&] { Press(&window, "btnNext"); }, {Message(said)});
  EXPECT_EQ(said.toStdString(), "File " + file + " not exists.");
  window.close();
}

}  // namespace
}  // namespace vellutab::ui
