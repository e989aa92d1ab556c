// The run page of the import wizards in their window: a whole 1 To 1 import from the main window
// down to the rows in the database and a saved session that the command line runs again; a
// folder of workbooks, one of them broken, with the loaded ones moved away; Stop during a run.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "dac/access_file_creator.h"
#include "dac/uni_connection.h"
#include "dac/uni_field.h"
#include "dac/uni_query.h"
#include "database/factory/db_factories.h"
#include "modal_answers.h"
#include "support/temp_dir.h"
#include "test_database.h"
#include "ui/control_binder.h"
#include "ui/logic/forms/convert_wizard.h"
#include "ui/main_form.h"
#include "ui/wizard_window.h"
#include "wizard_driving.h"
#include "xlsx_writer.h"

namespace vellutab::ui {
namespace {

using testing::OnPage;
using testing::Press;
using testing::RunAnswering;
using testing::TypePath;
using workbook::Cell;

// Wraps text in single quotes for a POSIX shell. Each quote inside is written as '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s' and the shell passes the text unchanged as one
// argument.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Each test gets a fresh target.mdb with one table, Orders (Id long, Customer text(50)), and the
// target factory logged on to it. TearDown undoes both pieces of shared state: the session save
// hook and the logon.
class RunWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = dir_.File("target.mdb");
    testing::MakeDatabase(database_, {"create table Orders (Id long, Customer text(50))"});
    // ASSERT in SetUp stops the test before its body runs, so no test drives the windows without a
    // logon.
    ASSERT_TRUE(TargetDBFactory().GetLogon().LogonFromParams({"database=" + database_}));
  }
  void TearDown() override {
    // A test may set this hook to a lambda that captures that test's locals by reference. It is
    // cleared here so that no later code calls it with those locals gone.
    SessionSaveDialog() = nullptr;
    TargetDBFactory().GetLogon().Logoff();
  }

  // Writes an xlsx with one sheet, "Orders": a heading row (Id, Customer), then rows i = 1..rows
  // holding the number i and "C" + i. For example, rows = 3 gives (1, C1), (2, C2) and (3, C3).
  // Returns the path that dir_.File gives for the name, so a name such as "books/a.xlsx" lands in
  // a subfolder.
  std::string Workbook(const std::string& name, int rows) {
    workbook::SheetRows data = {{Cell(std::string("Id")), Cell(std::string("Customer"))}};
    for (int i = 1; i <= rows; ++i)
      data.push_back({Cell(double(i)), Cell("C" + std::to_string(i))});
    const std::string path = dir_.File(name);
    workbook::WriteXlsx(path, {{"Orders", data}});
    return path;
  }

  // Counts the rows of Orders through the factory's current logon, so it needs a logon at the time
  // of the call.
  static int CountRows() {
    TUniQuery query(&TargetDBFactory().GetLogon().Connection());
    query.SetSQL("select count(*) from Orders");
    query.Open();
    const auto count = static_cast<int>(query.Fields(0).AsInteger());
    query.Close();
    return count;
  }

  // The run page's output text, read as plain text.
  static std::string Memo(QWidget* window) {
    return OnPage<QPlainTextEdit>(window, "memOutput")->toPlainText().toStdString();
  }

  vellutab::testing::TempDir dir_;
  std::string database_;
};

TEST_F(RunWindowTest, OneToOneLoadsTheRowsAndSavesASessionTheCommandLineRuns) {
  const std::string book = Workbook("orders.xlsx", 3);
  const std::string session = dir_.File("orders.xlf");
  // Replaces the save dialog so that Save writes straight to `session` and reports success, with
  // no file chooser to answer.
  SessionSaveDialog() = [&session](QWidget*, TConvertSession& to_save) {
    to_save.SaveToFile(session);
    return true;
  };
  TMainForm form;
  QStringList headings;
  QString preview_heading;
  QString output;
  int rows_after_run = 0;
  bool stop_enabled = true;
  bool view_enabled = false;
  // Two answers, in order: the source type dialog is accepted with OK, then the whole wizard is
  // driven inside its own window. Everything the checks need is copied out before btnClose shuts
  // the window.
  const int answered = RunAnswering(
      [&] { form.Action(MainAction::OneToOne)->trigger(); },
      {{QStringLiteral("TSelectSourceFileTypeDlg"),
        [](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click(); }},
       {QStringLiteral("TWizardDlg"), [&](QWidget* window) {
          TypePath(window, "edtDataFile", book);
          Press(window, "btnNext");
          auto* fields = OnPage<QTableWidget>(window, "grdFields");
          for (int column = 0; column < fields->columnCount(); ++column)
            headings << fields->horizontalHeaderItem(column)->text();
          EXPECT_EQ(fields->item(1, 2)->text(), "Customer");
          // Row 1 is the Customer field and column 4 is NULLIF. Only the second workbook row holds
          // "C2", so exactly one Customer ends up NULL, as the count below checks.
          fields->item(1, 4)->setText(QStringLiteral("C2"));  // "C2" is loaded as NULL
          Press(window, "btnNext");
          preview_heading = OnPage<QTableWidget>(window, "grdPreview")->item(0, 2)->text();
          Press(window, "btnNext");  // runs
          output = OnPage<QPlainTextEdit>(window, "memOutput")->toPlainText();
          rows_after_run = CountRows();
          // Read right after the run returns: Stop is off again and View is on.
          stop_enabled = OnPage<QPushButton>(window, "btnStop")->isEnabled();
          view_enabled = OnPage<QPushButton>(window, "btnView")->isEnabled();
          Press(window, "btnSaveConfig");
          Press(window, "btnClose");  // saved and unchanged: closes without a question
        }}});
  // 2 means both windows appeared and were answered; a window that never showed would leave this
  // at 1 or 0.
  EXPECT_EQ(answered, 2);
  EXPECT_EQ(headings,
            (QStringList{"Include", "File Column", "Table Field", "Date/Number Format", "NULLIF"}));
  EXPECT_EQ(preview_heading, "Customer");
  EXPECT_TRUE(output.startsWith("Converting...")) << output.toStdString();
  EXPECT_TRUE(output.contains("3 records")) << output.toStdString();
  EXPECT_EQ(rows_after_run, 3);
  EXPECT_FALSE(stop_enabled);
  EXPECT_TRUE(view_enabled);
  {
    // Scoped so that the query is gone before the logoff that follows.
    TUniQuery query(&TargetDBFactory().GetLogon().Connection());
    query.SetSQL("select count(*) from Orders where Customer is null");
    query.Open();
    EXPECT_EQ(query.Fields(0).AsInteger(), 1);
  }
  ASSERT_TRUE(std::filesystem::exists(session));

  // The command line runs the saved session as it is: the same rows once more.
  TargetDBFactory().GetLogon().Logoff();
  // An empty HOME, with the XDG variables unset so that they fall back to it, keeps the program
  // from reading settings from the real user's folders.
  const std::string home = dir_.File("home");
  std::filesystem::create_directory(home);
  // Every argument is passed through Quote, so paths with blanks or quotes reach the program
  // intact. The output is discarded; the log file keeps what is needed.
  const std::string command = "env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=" + Quote(home) + " " +
                              Quote(VELLUTAB_PROGRAM) + " " + Quote("session=" + session) + " " +
                              Quote("database=" + database_) + " " +
                              Quote("logfile=" + dir_.File("cli.log")) + " >/dev/null 2>&1";
  // std::system returns 0 only when the shell and the program both exit with status 0.
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(TargetDBFactory().GetLogon().LogonFromParams({"database=" + database_}));
  // 6 = the 3 rows the wizard loaded plus the same 3 loaded again from the session. On failure the
  // program's log is printed.
  EXPECT_EQ(CountRows(), 6) << testing::ReadFile(dir_.File("cli.log"));
}

TEST_F(RunWindowTest, NToOneLoadsEveryGoodWorkbookAndMovesIt) {
  const std::string folder = dir_.File("books");
  const std::string moved = dir_.File("moved");
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory(moved);
  Workbook("books/a.xlsx", 2);
  Workbook("books/b.xlsx", 3);
  // Plain text under an .xlsx name cannot be opened as a workbook, so it is the one that fails.
  testing::WriteFile(folder + "/c.xlsx", "not a workbook");
  TNTo1Wizard wizard(TConvertTypeOptions::FromTypeName("ExcelSetToTable"),
                     TargetDBFactory().GetDictionary());
  TWizardWindow window(wizard);
  wizard.Start();
  window.show();
  TypePath(&window, "edtDataFolder", folder);
  auto* filter = OnPage<QComboBox>(&window, "cbbFilter");
  filter->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
  // is emitted by hand to make the wizard apply the filter.
  emit filter->activated(1);  // "*.xlsx"
  OnPage<QCheckBox>(&window, "chkMoveFiles")->click();
  TypePath(&window, "edtMoveToFolder", moved);
  OnPage<QPushButton>(&window, "btnPreview")->click();
  Press(&window, "btnNext");  // the first workbook
  Press(&window, "btnNext");  // the target
  EXPECT_EQ(OnPage<QComboBox>(&window, "cbbDestTable")->currentText(), "Orders");
  Press(&window, "btnNext");  // the summary
  QString report;
  // The broken workbook makes the run open an exception report. Answering and closing it lets the
  // run carry on to the end.
  RunAnswering([&] { Press(&window, "btnNext"); },  // runs
               {{QStringLiteral("TExceptionReportDlg"), [&report](QWidget* box) {
                   report = box->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
                   box->close();
                 }}});
  EXPECT_EQ(report, "Convert Has Exception.");
  // 5 = 2 rows from a.xlsx plus 3 from b.xlsx.
  EXPECT_EQ(CountRows(), 5);
  EXPECT_TRUE(std::filesystem::exists(moved + "/a.xlsx"));
  EXPECT_TRUE(std::filesystem::exists(moved + "/b.xlsx"));
  // Only workbooks that loaded are moved; the failed one stays in the source folder.
  EXPECT_TRUE(std::filesystem::exists(folder + "/c.xlsx"));
  auto* batch = OnPage<QProgressBar>(&window, "pbBatch");
  // The maximum counts all 3 matching files, including the broken one.
  EXPECT_EQ(batch->maximum(), 3);
  EXPECT_EQ(batch->value(), 2);  // the failed workbook does not advance it
  EXPECT_TRUE(OnPage<QLabel>(&window, "lblBatchMessage")->text().contains("Total Records: 5"));
  const std::string memo = Memo(&window);
  EXPECT_NE(memo.find("Convert Failed"), std::string::npos) << memo;
  EXPECT_NE(memo.find("Failed (partly) 1 files"), std::string::npos) << memo;
  window.close();
  // Closing the window after the run finishes the wizard.
  EXPECT_TRUE(wizard.Finished());
}

TEST_F(RunWindowTest, StopLeavesTheCommittedRowsAndReportsPartly) {
  // Enough rows that the run is still going when the queued Stop arrives, so fewer than `total`
  // rows get converted.
  const int total = 3000;
  const std::string book = Workbook("many.xlsx", total);
  T1To1Wizard wizard(TConvertTypeOptions::FromTypeName("ExcelToTable"),
                     TargetDBFactory().GetDictionary());
  TWizardWindow window(wizard);
  wizard.Start();
  window.show();
  TypePath(&window, "edtDataFile", book);
  Press(&window, "btnNext");
  Press(&window, "btnNext");
  const QString title = QGuiApplication::applicationDisplayName();
  QString title_while_stopping;
  bool closed_while_running = true;
  // Runs at the first chance the run gives the window to handle its events.
  QTimer::singleShot(0, &window, [&] {
    // Runs inside the conversion's event processing. From that point on the application title
    // shows the stopping state.
    Press(&window, "btnStop");
    title_while_stopping = QGuiApplication::applicationDisplayName();
    window.close();  // refused while the run goes on: the run stops, then the wizard closes
    // Read straight after close(). False shows the close was held back until the run ended.
    closed_while_running = wizard.Finished();
  });
  // Starts the run and returns after it; the single shot queued above fires during it.
  Press(&window, "btnNext");
  EXPECT_EQ(title_while_stopping, "VellutabConvert Stop");
  // Once the run is over, the title is back to what it was before.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), title);
  EXPECT_FALSE(closed_while_running);
  EXPECT_TRUE(wizard.Finished());
  // One outcome for the one workbook. Its converted rows match what is in the table, so rows
  // committed before Stop stay.
  const auto& outcomes = wizard.RunController().Executor().Outcomes;
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].Status, "Partly");
  EXPECT_LT(outcomes[0].ConvertedRows, total);
  EXPECT_EQ(CountRows(), outcomes[0].ConvertedRows);
  EXPECT_NE(Memo(&window).find("Stopped"), std::string::npos);
}

}  // namespace
}  // namespace vellutab::ui
