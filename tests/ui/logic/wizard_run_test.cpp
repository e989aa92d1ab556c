// The columns map, the summary's run settings and the run page of the import wizards, driven
// through their controls without a display: automatic mapping, every refusal of the map, the
// rows and log settings, the run buttons, Stop, closing during a run and the save question.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dac/access_file_creator.h"
#include "dac/uni_connection.h"
#include "dac/uni_field.h"
#include "dac/uni_query.h"
#include "database/factory/db_factories.h"
#include "engine/ui_messages.h"
#include "model/convert_options.h"
#include "model/source_options.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "support/temp_dir.h"
#include "ui/logic/forms/convert_wizard.h"
#include "ui/logic/forms/user_messages.h"
#include "ui/test_database.h"
#include "xlsx_writer.h"

namespace vellutab {
namespace {

using workbook::Cell;

// What the engine's event hook does between records: the test's own handler, if any.
std::function<void()>& BetweenRecords() {
  // There is one handler for the whole process. TearDown resets it, so a test's lambda, which
  // captures that test's locals, is never called after the test ends.
  static std::function<void()> handler;
  return handler;
}

// The engine hook is given this one fixed function. It forwards to whatever handler the current
// test has set and does nothing when none is set.
void CallBetweenRecords() {
  if (BetweenRecords()) BetweenRecords()();
}

// Each test gets a fresh temporary folder and database, is logged on to the target factory, and
// has every message and question collected. Questions are answered with answer_.
class WizardRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = dir_.File("target.accdb");
    // Orders has a key column. Named checks "." becoming "_" and letter case. Three and Four have
    // the same number of columns as the workbook and one more. Marks checks ":" and "\".
    testing::MakeDatabase(
        database_, {"create table Orders (Id long primary key, Customer text(50))",
                    "create table Named (Order_No text(10), [DATE] datetime)",
                    "create table Three (X text(10), Y text(10), Z text(10))",
                    "create table Four (W text(10), X text(10), Y text(10), Z text(10))",
                    "create table Marks (A_B text(10), C_D text(10), E text(10), F text(10))"});
    // If the logon fails, the test stops here instead of running against no database.
    ASSERT_TRUE(TargetDBFactory().GetLogon().LogonFromParams({"database=" + database_}));
    SetMessageHandler([this](const std::string& text) { messages_.push_back(text); });
    // answer_ is read each time a question is asked, so a test can change the answer between
    // calls.
    SetQuestionHandler([this](const std::string& text) {
      questions_.push_back(text);
      return answer_;
    });
    SetProcessMessagesHook(&CallBetweenRecords);
  }
  // The hook is cleared before the handler it calls, and the logoff leaves the factory free for
  // the next test's SetUp to log on.
  void TearDown() override {
    SetProcessMessagesHook(nullptr);
    BetweenRecords() = nullptr;
    SetMessageHandler(nullptr);
    SetQuestionHandler(nullptr);
    TargetDBFactory().GetLogon().Logoff();
  }

  // A workbook of one sheet "Data": the headings, then `rows` rows of numbers, 10 times the row
  // number plus the column's.
  std::string Workbook(const std::string& name, const std::vector<std::string>& headings,
                       int rows) {
    // The first row holds the headings. Data row i, column c holds 10·i + c, so row 2 of the third
    // column holds 22.
    workbook::SheetRows data = {std::vector<Cell>(headings.begin(), headings.end())};
    for (int i = 1; i <= rows; ++i) {
      std::vector<double> values;
      for (std::size_t column = 0; column < headings.size(); ++column)
        values.push_back(i * 10 + static_cast<int>(column));
      data.emplace_back(values.begin(), values.end());
    }
    const std::string path = dir_.File(name);
    workbook::WriteXlsx(path, {{"Data", data}});
    return path;
  }

  // The table name is added to the SQL without quoting, so it is called only with plain names.
  static int CountRows(const std::string& table) {
    TUniQuery query(&TargetDBFactory().GetLogon().Connection());
    query.SetSQL("select count(*) from " + table);
    query.Open();
    const auto count = static_cast<int>(query.Fields(0).AsInteger());
    query.Close();
    return count;
  }

  // The steps follow the order of the wizard's pages. First the source file is chosen, with the
  // header box ticked so the first row gives the column names. Next then moves to the target page,
  // where the table is picked by its name.
  std::unique_ptr<T1To1Wizard> OpenOn(const std::string& book, const std::string& table) {
    auto wizard = std::make_unique<T1To1Wizard>(TConvertTypeOptions::FromTypeName("ExcelToTable"),
                                                TargetDBFactory().GetDictionary());
    wizard->Start();
    Control<TPathComboControl>(wizard->SourcePage(), "edtDataFile").SetText(book);
    Control<TCheckControl>(wizard->SourcePage(), "chkHeader").SetChecked(true);
    Next(wizard->SourcePage());
    auto& tables = Control<TComboControl>(wizard->TargetPage(), "cbbDestTable");
    tables.SetItemIndex(tables.IndexOf(table));
    return wizard;
  }

  template <class T>
  static T& Control(TWizardPage& page, const char* name) {
    // The control is found by its name on the page's form and used as type T.
    return page.Form.Find<T>(name);
  }
  static TEditGridControl& Fields(TConvertWizard& wizard) {
    return Control<TEditGridControl>(wizard.TargetPage(), "grdFields");
  }
  // The page's OnNext is called directly with that page, just as its Next button would call it.
  static void Next(TWizardPage& page) { page.OnNext(page); }
  // The cells of one grid column, read from top to bottom.
  static std::vector<std::string> Column(const TEditGridControl& grid, std::size_t column) {
    std::vector<std::string> cells;
    for (std::size_t row = 0; row < grid.RowCount(); ++row)
      cells.push_back(grid.Cell(row, column));
    return cells;
  }
  // Which run-page buttons are enabled, in the order Back, Stop, Close, Save Session, View.
  static std::vector<bool> RunButtons(TConvertWizard& wizard) {
    // The buttons are read in a fixed order, so the result can be compared with a vector of five
    // flags.
    std::vector<bool> enabled;
    for (const char* name : {"btnBack", "btnStop", "btnClose", "btnSaveConfig", "btnView"})
      enabled.push_back(Control<TButtonControl>(wizard.RunPage(), name).Enabled());
    return enabled;
  }
  static const std::vector<std::string>& Output(TConvertWizard& wizard) {
    return Control<TMemoControl>(wizard.RunPage(), "memOutput").Lines();
  }
  // A line matches if it contains the given part anywhere.
  static bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&part](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  }

  // This returns an empty string when no message has been shown, so a test can compare it without
  // first checking the size.
  std::string LastMessage() const { return messages_.empty() ? "" : messages_.back(); }

  testing::TempDir dir_;
  std::string database_;
  std::vector<std::string> messages_;
  std::vector<std::string> questions_;
  // Questions are answered "no" unless a test sets otherwise.
  bool answer_ = false;
};

TEST_F(WizardRunTest, MapsColumnsByNameThenByPosition) {
  struct Case {
    std::vector<std::string> columns;
    std::string table;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      // "." becomes "_"; the letter case does not count.
      {{"Order.No", "Date"}, "Named", {"Order_No", "DATE"}},
      {{"id", "CUSTOMER"}, "Orders", {"Id", "Customer"}},
      {{"a:b", "c\\d", "E"}, "Marks", {"A_B", "C_D", "E"}},
      // No name matches: by position when both sides have as many columns, else not at all.
      {{"a", "b", "c"}, "Three", {"X", "Y", "Z"}},
      {{"a", "b", "c"}, "Four", {"", "", ""}},
  };
  // Each case overwrites map.xlsx with its own headings and two data rows before opening a new
  // wizard.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const auto wizard = OpenOn(Workbook("map.xlsx", c.columns, 2), c.table);
    const TEditGridControl& grid = Fields(*wizard);
    // Every row starts ticked ("1") with the null text "NULL", and the file column lists the
    // headings in order.
    EXPECT_EQ(Column(grid, kColFileData), c.columns);
    EXPECT_EQ(Column(grid, kColFieldName), c.fields);
    EXPECT_EQ(Column(grid, kColInclude), std::vector<std::string>(c.columns.size(), "1"));
    EXPECT_EQ(Column(grid, kColNullIf), std::vector<std::string>(c.columns.size(), "NULL"));
  }
}

TEST_F(WizardRunTest, DateFieldsGetTheFormatOfTheirSamples) {
  // The dates are written as text cells, and the format is proposed from these sample values.
  workbook::SheetRows data = {{Cell(std::string("Order.No")), Cell(std::string("Date"))},
                              {Cell(std::string("A1")), Cell(std::string("2020-10-25"))},
                              {Cell(std::string("A2")), Cell(std::string("2021-01-31"))}};
  workbook::WriteXlsx(dir_.File("dates.xlsx"), {{"Data", data}});
  const auto wizard = OpenOn(dir_.File("dates.xlsx"), "Named");
  TEditGridControl& grid = Fields(*wizard);
  // The format column is shown and offers choices. The row mapped to a text field has no format,
  // and the date row has a format.
  EXPECT_TRUE(grid.Columns()[kColDataFormat].Visible);
  EXPECT_FALSE(grid.Columns()[kColDataFormat].Items.empty());
  EXPECT_EQ(grid.Cell(0, kColDataFormat), "");
  const std::string proposed = grid.Cell(1, kColDataFormat);
  EXPECT_NE(proposed, "");
  // Mapping the date column to a text field clears its format; back to the date field proposes
  // it again.
  grid.EditCell(1, kColFieldName, "Order_No");
  EXPECT_EQ(grid.Cell(1, kColDataFormat), "");
  grid.EditCell(1, kColFieldName, "DATE");
  EXPECT_EQ(grid.Cell(1, kColDataFormat), proposed);
}

TEST_F(WizardRunTest, TheMapRefusesWhatCannotLoad) {
  const auto wizard = OpenOn(Workbook("three.xlsx", {"a", "b", "c"}, 2), "Three");
  TEditGridControl& grid = Fields(*wizard);
  TWizardPage& target = wizard->TargetPage();

  // With no row ticked, Next is refused and the wizard stays on the target page.
  Control<TButtonControl>(target, "btnSelectNone").Click();
  EXPECT_EQ(Column(grid, kColInclude), std::vector<std::string>(3, ""));
  Next(target);
  EXPECT_EQ(LastMessage(), "please select table fields.");
  Control<TButtonControl>(target, "btnSelectAll").Click();

  // The message counts fields from one ("#2"), while the grid selects zero-based row 1.
  grid.EditCell(1, kColFieldName, "");
  Next(target);
  EXPECT_EQ(LastMessage(), "please config field #2");
  EXPECT_EQ(grid.SelectedRow(), 1);

  // An unticked row may stay unmapped; two ticked rows may not share a field.
  grid.EditCell(1, kColInclude, "");
  // Row 3 is mapped to X, which row 1 already uses, so the message names both rows counting from
  // one.
  grid.EditCell(2, kColFieldName, "X");
  Next(target);
  EXPECT_EQ(LastMessage(), "field #3 should not same as field #1 please change it.");
  EXPECT_EQ(grid.SelectedRow(), 2);
  EXPECT_EQ(wizard->VisiblePage(), &target);

  // After the clash is resolved, Next moves on to the summary page.
  grid.EditCell(2, kColFieldName, "Z");
  Next(target);
  EXPECT_EQ(wizard->VisiblePage(), &wizard->SummaryPage());
  // Only the ticked columns are read, each into its field.
  const TSourceOptions& source = *wizard->Session().SourceSetOptions->SourceOptions;
  // The source columns are zero-based. The unticked second column is left out, so the list is {0,
  // 2} and the target fields are X and Z.
  EXPECT_EQ(source.SelectedColumns, (std::vector<int>{0, 2}));
  EXPECT_EQ(wizard->Session().DestSetOptions->DestOptions->DestFields,
            (std::vector<std::string>{"X", "Z"}));
  // Row 0 of the preview holds the field names, and the unticked column is hidden. Cell (2, 3) is
  // data row 2 of the third workbook column: 2·10 + 2 = 22.
  const TGridControl& preview = Control<TGridControl>(wizard->SummaryPage(), "grdPreview");
  EXPECT_EQ(preview.Cell(0, 1), "X");
  EXPECT_FALSE(preview.ColVisible(2));
  EXPECT_EQ(preview.Cell(0, 3), "Z");
  EXPECT_EQ(preview.Cell(2, 3), "22");
}

TEST_F(WizardRunTest, AnUnmappedUpdateKeyIsRefusedWhateverTheLoadType) {
  const auto wizard = OpenOn(Workbook("orders.xlsx", {"Id", "Customer"}, 2), "Orders");
  TWizardPage& target = wizard->TargetPage();
  auto& load_type = Control<TComboControl>(target, "cbbLoadType");
  // The key is chosen while the load type is Upsert, and then the type goes back to Append. The
  // key is still checked after that.
  load_type.SetItemIndex(load_type.IndexOf("Upsert"));
  auto& key = Control<TComboControl>(target, "cbbUpdateKey");
  key.SetItemIndex(key.IndexOf("Customer"));
  load_type.SetItemIndex(load_type.IndexOf("Append"));
  // Unticking the Customer row leaves the update key without a mapped field.
  Fields(*wizard).EditCell(1, kColInclude, "");
  Next(target);
  EXPECT_EQ(LastMessage(), "Please check Update Key: Customer");
  EXPECT_EQ(wizard->VisiblePage(), &target);
}

TEST_F(WizardRunTest, SummaryKeepsTheRowsErrorsAndLogSettings) {
  const auto wizard = OpenOn(Workbook("orders.xlsx", {"Id", "Customer"}, 2), "Orders");
  Next(wizard->TargetPage());
  TWizardPage& summary = wizard->SummaryPage();
  TConvertSession& session = wizard->Session();

  // The rows mode, the row count and the skip count are all stored in the session as soon as they
  // change.
  auto& mode = Control<TComboControl>(summary, "cbbConvertRows");
  auto& count = Control<TSpinControl>(summary, "edtConvertRows");
  auto& skip = Control<TSpinControl>(summary, "edtSkipRows");
  EXPECT_EQ(mode.Text(), "All");
  EXPECT_FALSE(count.Visible());
  EXPECT_FALSE(Control<TLabelControl>(summary, "lblSkipRows").Visible());
  // Item 1 is "Part", which shows both the count and the skip fields.
  mode.SetItemIndex(1);
  EXPECT_TRUE(count.Visible() && skip.Visible());
  count.SetValue(100);
  skip.SetValue(5);
  EXPECT_EQ(session.RowsSelectOptions->LoadRowsType, "Part");
  EXPECT_EQ(session.RowsSelectOptions->LoadRows, 100);
  EXPECT_EQ(session.RowsSelectOptions->SkipRows, 5);
  // Going back to "All" hides the fields and sets LoadRows to 0, but SkipRows keeps its value of
  // 5.
  mode.SetItemIndex(0);
  EXPECT_FALSE(skip.Visible());
  EXPECT_EQ(session.RowsSelectOptions->LoadRowsType, "All");
  EXPECT_EQ(session.RowsSelectOptions->LoadRows, 0);
  EXPECT_EQ(session.RowsSelectOptions->SkipRows, 5);

  Control<TSpinControl>(summary, "edtErrorsToAllow").SetValue(7);
  EXPECT_EQ(session.MiscOptions->ErrorsToAllow, 7);

  // The log path can only be chosen, not typed. Its default is the application data folder plus a
  // date stamp plus ".log".
  auto& log = Control<TPathComboControl>(summary, "edtLogFile");
  EXPECT_FALSE(log.DirectInput);
  EXPECT_EQ(log.Text(), paths::AppDataDir(paths::kProductName) + DateStamp() + ".log");
  const std::string unwritable = dir_.File("missing/run.log");
  // A file in a folder that does not exist is refused with a message, and both the text and the
  // session option are cleared.
  log.SetText(unwritable);
  EXPECT_EQ(LastMessage(), "Can not create log file \"" + unwritable +
                               "\": No such file or directory, please select another file.");
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(session.MiscOptions->LogFile, "");
  // The check leaves an existing file as it was, and no new file behind.
  const std::string kept = dir_.File("kept.log");
  testing::WriteFile(kept, "last run\r\n");
  const std::size_t before = messages_.size();
  // An existing file is accepted with no message, and its content is left untouched.
  log.SetText(kept);
  EXPECT_EQ(messages_.size(), before);
  EXPECT_EQ(testing::ReadFile(kept), "last run\r\n");
  EXPECT_EQ(session.MiscOptions->LogFile, kept);
  // A new file name is accepted without creating the file.
  log.SetText(dir_.File("new.log"));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("new.log")));
}

TEST_F(WizardRunTest, RunLoadsTheRowsWithOnlyStopEnabledMeanwhile) {
  const auto wizard = OpenOn(Workbook("orders.xlsx", {"Id", "Customer"}, 30), "Orders");
  Next(wizard->TargetPage());
  // Before a run, Back, Close and Save Session are enabled, while Stop and View are not.
  const std::vector<bool> idle = {true, false, true, true, false};
  EXPECT_EQ(RunButtons(*wizard), idle);
  std::vector<bool> running;
  // The buttons are recorded only on the first call, that is, while the first records are being
  // loaded.
  BetweenRecords() = [&] {
    if (running.empty()) running = RunButtons(*wizard);
  };
  // Next on the summary page starts the run and returns only after the run has ended.
  Next(wizard->SummaryPage());
  EXPECT_EQ(wizard->VisiblePage(), &wizard->RunPage());
  EXPECT_EQ(running, (std::vector<bool>{false, true, false, false, false}));
  // After the run, View is also enabled.
  EXPECT_EQ(RunButtons(*wizard), (std::vector<bool>{true, false, true, true, true}));
  EXPECT_EQ(CountRows("Orders"), 30);
  const auto& lines = Output(*wizard);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Converting...");
  EXPECT_TRUE(HasLine(lines, "30 records")) << ::testing::PrintToString(lines);
  // The progress bar ends at the number of loaded rows, here 30.
  EXPECT_EQ(Control<TProgressControl>(wizard->RunPage(), "pbConvert").Position(), 30);

  // "Back" leads to the summary, whose "Next" runs again with the same page.
  Control<TButtonControl>(wizard->RunPage(), "btnBack").Click();
  EXPECT_EQ(wizard->VisiblePage(), &wizard->SummaryPage());
}

// With 3000 rows the run is still going when Stop is clicked during the hundredth call, and Close
// is already enabled right after that click.
TEST_F(WizardRunTest, StopEndsTheRunAtTheNextRecordAsPartly) {
  const int total = 3000;
  const auto wizard = OpenOn(Workbook("many.xlsx", {"Id", "Customer"}, total), "Orders");
  Next(wizard->TargetPage());
  int records = 0;
  bool told = false;
  bool close_enabled = false;
  wizard->Stopping = [&] { told = true; };
  BetweenRecords() = [&] {
    if (++records != 100) return;
    Control<TButtonControl>(wizard->RunPage(), "btnStop").Click();
    close_enabled = Control<TButtonControl>(wizard->RunPage(), "btnClose").Enabled();
  };
  Next(wizard->SummaryPage());
  EXPECT_TRUE(told);
  EXPECT_TRUE(close_enabled);
  EXPECT_TRUE(HasLine(Output(*wizard), "Stopped"));
  // The run gives exactly one outcome. Its status is "Partly", and its row count matches the rows
  // now in the table, which is more than none but fewer than all.
  const auto& outcomes = wizard->RunController().Executor().Outcomes;
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].Status, "Partly");
  EXPECT_EQ(CountRows("Orders"), outcomes[0].ConvertedRows);
  EXPECT_GT(outcomes[0].ConvertedRows, 0);
  EXPECT_LT(outcomes[0].ConvertedRows, total);
}

// Close is called from inside the run, during the tenth call. The wizard is not finished at that
// point, and it finishes only once the run has returned.
TEST_F(WizardRunTest, ClosingDuringARunWaitsForItToReturn) {
  const auto wizard = OpenOn(Workbook("many.xlsx", {"Id", "Customer"}, 500), "Orders");
  Next(wizard->TargetPage());
  int records = 0;
  bool finished_inside = true;
  BetweenRecords() = [&] {
    if (++records != 10) return;
    wizard->Close();
    finished_inside = wizard->Finished();
  };
  Next(wizard->SummaryPage());
  EXPECT_FALSE(finished_inside);
  EXPECT_TRUE(wizard->Finished());
  // No page is visible afterwards, and fewer than all 500 rows were loaded.
  EXPECT_EQ(wizard->VisiblePage(), nullptr);
  EXPECT_LT(CountRows("Orders"), 500);
}

// SaveDialog stands in for the file dialog. It counts its calls and writes the session to a fixed
// path.
TEST_F(WizardRunTest, ClosingAsksToSaveAChangedSession) {
  const std::string book = Workbook("orders.xlsx", {"Id", "Customer"}, 3);
  const auto wizard = OpenOn(book, "Orders");
  Next(wizard->TargetPage());
  const std::string path = dir_.File("orders.xlf");
  int dialogs = 0;
  wizard->SaveDialog = [&](TConvertSession& session) {
    ++dialogs;
    session.SaveToFile(path);
    return true;
  };
  // With the answer "no", closing is still allowed. The question shows the session's description,
  // and no dialog opens.
  answer_ = false;
  EXPECT_TRUE(wizard->MayClose());
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "Save changed session now?\r\n" + wizard->Session().Description());
  EXPECT_EQ(dialogs, 0);

  // With the answer "yes", the dialog runs once and the file is written.
  answer_ = true;
  EXPECT_TRUE(wizard->MayClose());
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(std::filesystem::exists(path));

  // Saved and unchanged: no question.
  questions_.clear();
  EXPECT_TRUE(wizard->MayClose());
  EXPECT_TRUE(questions_.empty());

  // The saved file no longer loads (its workbook moved): the user is still asked.
  std::filesystem::rename(book, dir_.File("moved.xlsx"));
  // Now the question shows the session's file path instead of its description.
  answer_ = false;
  EXPECT_TRUE(wizard->MayClose());
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "Save changed session now?\r\n" + path);
}

// No SaveDialog is set here, so the button can only write to the file the session already has.
TEST_F(WizardRunTest, SaveSessionWithoutADialogWritesTheSessionsOwnFile) {
  const auto wizard = OpenOn(Workbook("orders.xlsx", {"Id", "Customer"}, 3), "Orders");
  Next(wizard->TargetPage());
  // This returns false when the session has never been saved.
  EXPECT_FALSE(wizard->SaveSession());  // never saved: no file to write to
  const std::string path = dir_.File("own.xlf");
  // Saving gives the session its file. The file is then removed so the test can see that the
  // button writes it again.
  wizard->Session().SaveToFile(path);
  std::filesystem::remove(path);
  Control<TButtonControl>(wizard->RunPage(), "btnSaveConfig").Click();
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vellutab
