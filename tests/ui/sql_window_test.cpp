// The database tree, the SQL window and the create-table dialog in a real (offscreen) main
// window over an engine-made database: a table of every Access column type made with the dialog,
// its structure and data, edits posted through the grid, scripts with substitution variables and
// macros, and names that need brackets or hold quotes.

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <cstdlib>

#include <gtest/gtest.h>

#include "dac/access_file_creator.h"
#include "dac/uni_query.h"
#include "database/factory/db_factories.h"
#include "database/tables/table_creator.h"
#include "modal_answers.h"
#include "support/temp_dir.h"
#include "ui/create_table_dlg.h"
#include "ui/db_object_view.h"
#include "ui/form_managers.h"
#include "ui/main_form.h"
#include "ui/pan_db_grid.h"
#include "ui/sql_form.h"
#include "ui/table_create_commands.h"

namespace vellutab::ui {
namespace {

using testing::ModalAnswer;
using testing::RunAnswering;

// Finds a descendant by object name at any depth. If none is found, it records a failure naming
// the child and still returns null, so the test goes on to its other checks.
template <class T>
T* Child(QObject* parent, const char* name) {
  T* child = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Callers pass only windows answered under the "QMessageBox" class name, which is what makes the
// static_cast hold.
QString MessageText(QWidget* box) {
  return static_cast<QMessageBox*>(box)->text();
}

// Each test gets an empty Access database made by CreateAccessDatabase, a logon to it, and a main
// form whose database tree is loaded. TearDown destroys the form first, while the logon still
// exists, and then logs off.
class SqlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("target.mdb");
    CreateAccessDatabase(path_, "", "");
    ASSERT_TRUE(TargetDBFactory().GetLogon().LogonFromParams({"database=" + path_}));
    form_ = std::make_unique<TMainForm>();
    form_->ObjectView().Load(TargetDBFactory());
  }
  void TearDown() override {
    form_.reset();
    TargetDBFactory().GetLogon().Logoff();
  }

  QTreeWidget* Tree() { return Child<QTreeWidget>(form_.get(), "tvDB"); }
  // Top-level item 0 is the database node; `group` picks one of its children. Group 0 holds the
  // tables, as SelectTable also assumes, so Names(0) lists the table names.
  QStringList Names(int group) {
    QStringList names;
    QTreeWidgetItem* node = Tree()->topLevelItem(0)->child(group);
    for (int i = 0; i < node->childCount(); ++i)
      names << node->child(i)->text(0);
    return names;
  }
  // Makes the matching table the current item. If no name matches, the current item stays as it
  // was; if several match, the last one wins.
  void SelectTable(const QString& name) {
    QTreeWidgetItem* tables = Tree()->topLevelItem(0)->child(0);
    for (int i = 0; i < tables->childCount(); ++i) {
      if (tables->child(i)->text(0) == name) Tree()->setCurrentItem(tables->child(i));
    }
  }
  // Commands are looked up by object name in the tree's popup menu, so a test can check and
  // trigger them without opening the menu.
  QAction* TreeCommand(const char* name) {
    return Child<QAction>(Child<QMenu>(form_.get(), "pmTree"), name);
  }
  // subWindowList defaults to creation order, so the last entry is the newest window. The cast
  // relies on every sub-window in these tests holding a TSqlForm.
  TSqlForm* LastSqlWindow() {
    const QList<QMdiSubWindow*> children = Child<QMdiArea>(form_.get(), "mdiArea")->subWindowList();
    return children.isEmpty() ? nullptr : static_cast<TSqlForm*>(children.last()->widget());
  }
  // A new SQL window that runs `sql`, answering the modal windows the run opens.
  TSqlForm* Run(const std::string& sql, std::vector<ModalAnswer> answers = {}) {
    // Opens a new SQL window, which LastSqlWindow then picks as the newest.
    form_->FormManager().OpenQuery();
    TSqlForm* window = LastSqlWindow();
    window->SetSqlText(sql);
    // The run goes through RunAnswering so that substitution prompts and message boxes raised by
    // RunSql are answered instead of blocking. The count of answers given is not checked here.
    RunAnswering([window] { window->RunSql(); }, std::move(answers));
    return window;
  }
  // Returns the first column of the first row as text, read through the factory's connection
  // rather than through any window.
  std::string Value(const std::string& sql) {
    TUniQuery query(&TargetDBFactory().GetConnection());
    query.SetSQL(sql);
    query.Open();
    return query.Fields(0).AsString();
  }

  vellutab::testing::TempDir dir_;
  std::string path_;
  std::unique_ptr<TMainForm> form_;
};

// The dialog's grids filled as a user would: a row inserted with the button, then its cells.
void AddColumn(QWidget* dialog, const QString& name, const QString& type, bool key) {
  // Relies on the insert button making the new row current. Column 0 is the name, 1 a type combo,
  // 3 Not Null and 4 the key. Not Null is ticked before the key, since unticking Not Null unticks
  // the key, as the last test shows.
  Child<QAbstractButton>(dialog, "btnInsertColumn")->click();
  auto* grid = Child<QTableWidget>(dialog, "grdColumns");
  const int row = grid->currentRow();
  grid->item(row, 0)->setText(name);
  static_cast<QComboBox*>(grid->cellWidget(row, 1))->setCurrentText(type);
  grid->item(row, 3)->setCheckState(key ? Qt::Checked : Qt::Unchecked);
  grid->item(row, 4)->setCheckState(key ? Qt::Checked : Qt::Unchecked);
}

TEST_F(SqlWindowTest, TableOfEveryTypeMadeWithTheDialogIsSeenEditedAndDropped) {
  // The five commands come before the wizard items and need a logon; two need a table.
  const QList<QAction*> items = Child<QMenu>(form_.get(), "pmTree")->actions();
  // Five commands plus at least two wizard items.
  ASSERT_GE(items.size(), 7);
  QStringList captions;
  for (int i = 0; i < 5; ++i)
    captions << items[i]->text();
  EXPECT_EQ(captions, (QStringList{"Refresh", "Create Table", "Drop Table", "View Table Struct",
                                   "View Table Data"}));
  // No table is selected yet, so Drop is off.
  EXPECT_FALSE(TreeCommand("miDropTable")->isEnabled());

  QString sql_preview;
  QString outcome;
  std::vector<std::string> types;
  // Three answers, in order: the dialog, the message box its blank name raises, and the result
  // window. The second answer fills the dialog again once the box is closed, because the dialog
  // stays open behind it.
  const int answered = RunAnswering(
      [&] { TreeCommand("miCreateTable")->trigger(); },
      {{QStringLiteral("TCreateTableDlg"),
        [&](QWidget* dialog) {
          // Blank name first: refused with its message.
          Child<QLineEdit>(dialog, "edtTableName")->setText(QStringLiteral("  "));
          // Clicking OK here opens the refusal box from inside the click. The answer then returns,
          // and the next answer takes over.
          Child<QAbstractButton>(dialog, "btnOK")->click();
        }},
       {QStringLiteral("QMessageBox"),
        [&](QWidget* box) {
          EXPECT_EQ(MessageText(box), "Please input Table Name");
          box->close();
          // With the box closed, the create-table dialog is the active modal window again.
          QWidget* dialog = QApplication::activeModalWidget();
          Child<QLineEdit>(dialog, "edtTableName")->setText(QStringLiteral("AllTypes"));
          // Id, then one column c0..c11 for each of the 12 types in the combo, then Code: 1 + 12 +
          // 1 = 14 columns, matching the checks further down.
          AddColumn(dialog, QStringLiteral("Id"), QStringLiteral("Integer"), true);
          // The combo in row 0 (Id's row) lists every column type, in the order checked below.
          auto* combo =
              static_cast<QComboBox*>(Child<QTableWidget>(dialog, "grdColumns")->cellWidget(0, 1));
          for (int i = 0; i < combo->count(); ++i) {
            types.push_back(combo->itemText(i).toStdString());
            AddColumn(dialog, QStringLiteral("c%1").arg(i), combo->itemText(i), false);
          }
          AddColumn(dialog, QStringLiteral("Code"), QStringLiteral("Text(255)"), false);
          // Tab 1 holds the index grid.
          Child<QTabWidget>(dialog, "pgcTable")->setCurrentIndex(1);
          Child<QAbstractButton>(dialog, "btnInsertIndex")->click();
          auto* indexes = Child<QTableWidget>(dialog, "grdIndexes");
          indexes->item(0, 0)->setText(QStringLiteral("ux_code"));
          indexes->item(0, 1)->setText(QStringLiteral("Code"));
          // The first kind in the list, which the SQL preview below shows as unique.
          static_cast<QComboBox*>(indexes->cellWidget(0, 2))->setCurrentIndex(0);
          // Switching to the SQL view and back fills the preview without leaving the dialog.
          dialog->findChild<QAction*>(QStringLiteral("miViewSql"))->trigger();
          sql_preview = Child<QPlainTextEdit>(dialog, "synSql")->toPlainText();
          dialog->findChild<QAction*>(QStringLiteral("miViewForm"))->trigger();
          Child<QAbstractButton>(dialog, "btnOK")->click();
        }},
       {QStringLiteral("TSqlMessageForm"), [&](QWidget* message) {
          outcome = Child<QLabel>(message, "txtMessage")->text();
          Child<QAbstractButton>(message, "btnClose")->click();
        }}});
  EXPECT_EQ(answered, 3);
  EXPECT_EQ(outcome, "Table created.");
  // In this order c9 is AutoNumber and c11 is OLE Object, which the engine reports below as
  // counter and longbinary.
  EXPECT_EQ(types, (std::vector<std::string>{"Text(255)", "Memo", "Number", "Integer", "DateTime",
                                             "Date", "Time", "TimeStamp", "Currency", "AutoNumber",
                                             "YesNo", "OLE Object"}));
  EXPECT_TRUE(sql_preview.startsWith("create table [AllTypes] (")) << sql_preview.toStdString();
  EXPECT_TRUE(sql_preview.contains("create unique index ux_code on [AllTypes] ([Code])"));
  EXPECT_EQ(Names(0), QStringList{"AllTypes"});

  // The engine's own reader sees the columns, the key and the unique index.
  const auto info = TargetDBFactory().GetDictionary().GetTableInfo("", "AllTypes");
  EXPECT_EQ(info->FieldNames.size(), 14U);
  EXPECT_TRUE(info->IsPrimaryKey("Id"));
  EXPECT_EQ(info->IndexKinds.Value("ux_code"), "UNIQUE");
  EXPECT_EQ(info->FieldTypes.Value("c9"), "counter");
  EXPECT_EQ(info->FieldTypes.Value("c11"), "longbinary");

  // The structure, in viewing mode.
  SelectTable(QStringLiteral("AllTypes"));
  // Selecting a table enables Drop and makes it the dictionary's current table, which the struct
  // and data commands then use.
  EXPECT_TRUE(TreeCommand("miDropTable")->isEnabled());
  EXPECT_EQ(TargetDBFactory().GetDictionary().CurrentTable(), "AllTypes");
  int rows = 0;
  bool insert_hidden = false;
  bool key_ticked = false;
  // The same dialog opens in viewing mode for the current table: all 14 columns, Id keyed, and no
  // insert button.
  RunAnswering([&] { TreeCommand("miViewTableStruct")->trigger(); },
               {{QStringLiteral("TCreateTableDlg"), [&](QWidget* dialog) {
                   auto* grid = Child<QTableWidget>(dialog, "grdColumns");
                   rows = grid->rowCount();
                   key_ticked = grid->item(0, 4)->checkState() == Qt::Checked;
                   insert_hidden = Child<QWidget>(dialog, "btnInsertColumn")->isHidden();
                   Child<QAbstractButton>(dialog, "btnOK")->click();
                 }}});
  EXPECT_EQ(rows, 14);
  EXPECT_TRUE(key_ticked);
  EXPECT_TRUE(insert_hidden);

  // A script with a substitution variable and a macro.
  QString prompt;
  // The DEFINE comment sets t, so each &&t becomes AllTypes without a prompt. &name asks through
  // an input dialog. The answer includes its quotes so that it stands in the SQL as a string
  // literal, and Anna is what gets stored.
  TSqlForm* script =
      Run("-- DEFINE t=AllTypes\n"
          "insert into &&t (Id, Code, c0) values (1, 'A', &name);\n"
          "insert into &&t (Id, Code, c0, c1) values (2, 'B', 'x', 'long text');",
          {{QStringLiteral("QInputDialog"), [&](QWidget* box) {
              auto* input = static_cast<QInputDialog*>(box);
              prompt = input->windowTitle() + ": " + input->labelText();
              input->setTextValue(QStringLiteral("'Anna'"));
              input->accept();
            }}});
  EXPECT_EQ(prompt, "Set Value: Enter value for \"name\"");
  // One affected row for each of the two inserts.
  EXPECT_TRUE(Child<QPlainTextEdit>(script, "memInfo")->toPlainText().startsWith("2 Affected\n"));
  EXPECT_EQ(Value("select c0 from AllTypes where Id = 1"), "Anna");

  // The data, edited through the grid.
  form_->Action(MainAction::ViewTableData)->trigger();
  // The data command opens a new SQL window, which is now the last one.
  TSqlForm* data = LastSqlWindow();
  EXPECT_EQ(Child<QPlainTextEdit>(data, "edtSql")->toPlainText(), "select * from AllTypes");
  TQueryModel& model = data->Grid().Model();
  ASSERT_EQ(model.rowCount(), 2);
  // Columns follow creation order: 0 is Id, 1..12 are c0..c11, and 13 is Code. The header check
  // below confirms it.
  const int code = 13;
  ASSERT_EQ(model.headerData(code, Qt::Horizontal, Qt::DisplayRole).toString(), "Code");
  // An edit is posted to the database straight away; the value read back outside the grid is
  // already Z.
  EXPECT_TRUE(model.setData(model.index(0, code), QStringLiteral("Z"), Qt::EditRole));
  EXPECT_EQ(Value("select Code from AllTypes where Id = 1"), "Z");
  // A duplicate in the unique index is refused, reported in red, and the row keeps its value.
  EXPECT_FALSE(model.setData(model.index(1, code), QStringLiteral("Z"), Qt::EditRole));
  // The refusal is written to the info panel in red.
  auto* memo = Child<QPlainTextEdit>(data, "memInfo");
  EXPECT_FALSE(memo->toPlainText().isEmpty());
  EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(model.index(1, code).data().toString(), "B");
  EXPECT_EQ(Value("select Code from AllTypes where Id = 2"), "B");

  // Copy of a column and of everything.
  data->Grid().horizontalHeader()->sectionClicked(code);
  // After the header click selected the whole column, copying gives its heading and each value:
  // Code, Z, B, with CRLF line ends.
  data->Grid().setCurrentIndex(model.index(0, code));
  data->Grid().CopySelection();
  EXPECT_EQ(QApplication::clipboard()->text(), "Code\r\nZ\r\nB\r\n");
  data->Grid().selectAll();
  data->Grid().CopySelection();
  // A full copy is tab-separated and starts with the headings in column order.
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Id\tc0\tc1\t"));

  // The file the dialog made reads in mdbtools too.
  if (std::system("command -v mdb-export >/dev/null 2>&1") == 0) {
    TargetDBFactory().GetLogon().Logoff();
    const std::string exported = dir_.File("export.csv");
    // A status of 0 means both the shell and mdb-export succeeded.
    ASSERT_EQ(std::system(("mdb-export '" + path_ + "' AllTypes > '" + exported + "'").c_str()), 0);
    const std::string csv = vellutab::testing::ReadFile(exported);
    EXPECT_NE(csv.find("\"Anna\""), std::string::npos) << csv;
    EXPECT_NE(csv.find("\"long text\""), std::string::npos) << csv;
    ASSERT_TRUE(TargetDBFactory().GetLogon().LogonFromParams({"database=" + path_}));
    // The tree is loaded again for the new logon.
    form_->ObjectView().Load(TargetDBFactory());
  }

  // Dropped after the confirmation.
  SelectTable(QStringLiteral("AllTypes"));
  QString question;
  // The confirmation is answered with Ok, so the table goes and the tree's table group ends up
  // empty.
  RunAnswering([&] { TreeCommand("miDropTable")->trigger(); },
               {{QStringLiteral("QMessageBox"), [&](QWidget* box) {
                   question = MessageText(box);
                   static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
                 }}});
  EXPECT_EQ(question, "Drop table AllTypes?");
  EXPECT_TRUE(Names(0).isEmpty());
}

TEST_F(SqlWindowTest, NamesWithBlanksAndQuotesWorkInTheTreeTheGridAndTheDialog) {
  // No answers are needed: the script has no substitution variables.
  TSqlForm* script =
      Run("create table [Order Details] ([Item's \"Name\"] text(20) primary key, [Unit Price] "
          "currency);\n"
          "insert into [Order Details] values ('Tea', 2.5);");
  // Black text means the script ran without an error; an error shows in red, as in the next test.
  EXPECT_EQ(Child<QPlainTextEdit>(script, "memInfo")->palette().color(QPalette::Text),
            QColor(Qt::black));
  // The table was made by SQL rather than by the dialog, so the tree is refreshed to show it.
  form_->ObjectView().Refresh();
  ASSERT_EQ(Names(0), QStringList{"Order Details"});
  SelectTable(QStringLiteral("Order Details"));
  // A double click views the data.
  Tree()->itemDoubleClicked(Tree()->currentItem(), 0);
  TSqlForm* data = LastSqlWindow();
  // A name with a blank is written in brackets in the generated query.
  EXPECT_EQ(Child<QPlainTextEdit>(data, "edtSql")->toPlainText(), "select * from [Order Details]");
  TQueryModel& model = data->Grid().Model();
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Item's \"Name\"");
  // A value with both kinds of quote is posted and read back unchanged.
  EXPECT_TRUE(model.setData(model.index(0, 0), QStringLiteral("O'Neil \"Tea\""), Qt::EditRole));
  EXPECT_EQ(Value("select [Item's \"Name\"] from [Order Details]"), "O'Neil \"Tea\"");

  QString table_name;
  QString first_column;
  // The dialog shows the names made into identifiers: blanks become underscores and quotes are
  // dropped, so Order Details becomes Order_Details and Item's "Name" becomes Items_Name.
  RunAnswering([&] { TreeCommand("miViewTableStruct")->trigger(); },
               {{QStringLiteral("TCreateTableDlg"), [&](QWidget* dialog) {
                   table_name = Child<QLineEdit>(dialog, "edtTableName")->text();
                   first_column = Child<QTableWidget>(dialog, "grdColumns")->item(0, 0)->text();
                   Child<QAbstractButton>(dialog, "btnOK")->click();
                 }}});
  EXPECT_EQ(table_name, "Order_Details");
  EXPECT_EQ(first_column, "Items_Name");

  RunAnswering([&] { TreeCommand("miDropTable")->trigger(); },
               {{QStringLiteral("QMessageBox"), [&](QWidget* box) {
                   EXPECT_EQ(MessageText(box), "Drop table Order Details?");
                   static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
                 }}});
  EXPECT_TRUE(Names(0).isEmpty());
  // Without a table selected the commands say so.
  QString refused;
  // The table group is empty now, so nothing is selected and the command answers with a message
  // instead.
  RunAnswering([&] { form_->ObjectView().DropTable(); },
               {{QStringLiteral("QMessageBox"), [&](QWidget* box) {
                   refused = MessageText(box);
                   box->close();
                 }}});
  EXPECT_EQ(refused, "Please select a table.");
}

TEST_F(SqlWindowTest, QueriesScriptsAndErrorsShowInTheirPanels) {
  // 1 create followed by 600 inserts of n = 1..600.
  std::string fill = "create table Big (n long);\n";
  for (int i = 1; i <= 600; ++i)
    fill += "insert into Big values (" + std::to_string(i) + ");\n";
  TSqlForm* filled = Run(fill);
  // Only the inserts count: 600 rows in all.
  EXPECT_TRUE(Child<QPlainTextEdit>(filled, "memInfo")->toPlainText().startsWith("600 Affected\n"));
  // Pause is off once the script has finished.
  EXPECT_FALSE(Child<QAction>(filled, "actPause")->isEnabled());

  // Blanks and capitals still make a query; rows come in batches as the grid scrolls.
  TSqlForm* query = Run("   SELECT * from Big");
  // A query shows the result grid and hides the info panel.
  EXPECT_TRUE(Child<QWidget>(query, "memInfo")->isHidden());
  EXPECT_FALSE(Child<QWidget>(query, "pnlResult")->isHidden());
  TQueryModel& model = query->Grid().Model();
  // The first batch holds fewer than all 600 rows; fetchMore adds batches until none are left.
  EXPECT_LT(model.rowCount(), 600);
  EXPECT_TRUE(model.canFetchMore({}));
  while (model.canFetchMore({}))
    model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 600);
  // The vertical header numbers rows from 1, so row 599 shows 600.
  EXPECT_EQ(model.headerData(599, Qt::Vertical, Qt::DisplayRole).toInt(), 600);
  EXPECT_TRUE(Child<QLabel>(query, "pnlStatus")->text().startsWith("600 record(s)  "));
  EXPECT_TRUE(Child<QLabel>(query, "pnlStatus")->text().endsWith(" second(s)"));

  // A comment first makes a script; the rows it leaves open are shown.
  TSqlForm* commented = Run("-- the first ones\nselect n from Big where n < 3");
  EXPECT_FALSE(Child<QWidget>(commented, "pnlResult")->isHidden());
  // n < 3 leaves n = 1 and 2.
  EXPECT_EQ(commented->Grid().Model().rowCount(), 2);

  // A failing statement stops the script in red; the statements before it stay done.
  TSqlForm* failing =
      Run("delete from Big where n > 500;\nselect * from Nowhere;\ndelete from Big");
  auto* memo = Child<QPlainTextEdit>(failing, "memInfo");
  EXPECT_FALSE(memo->isHidden());
  EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_TRUE(memo->toPlainText().contains("Nowhere")) << memo->toPlainText().toStdString();
  // The first delete removed n = 501..600. The failing select stopped the script before the last
  // delete, so 500 rows remain.
  EXPECT_EQ(Value("select count(*) from Big"), "500");

  // A macro cancelled is replaced by nothing.
  TSqlForm* cancelled = Run("update Big set n = n &d where n = 1",
                            {{QStringLiteral("QInputDialog"), [](QWidget* box) { box->close(); }}});
  // Closing the prompt cancels it, so &d becomes nothing. The statement runs as "n = n where n =
  // 1" and affects 1 row.
  EXPECT_TRUE(Child<QPlainTextEdit>(cancelled, "memInfo")->toPlainText().startsWith("1 Affected"));
}

TEST_F(SqlWindowTest, DialogEditingRulesAndRefusals) {
  // Declared before the dialog, so the creator outlives it; locals are destroyed in reverse order.
  const std::unique_ptr<TTableCreator> creator = NewTableCreator(TargetDBFactory());
  TCreateTableDlg dialog;
  dialog.SetCreator(creator.get());
  dialog.SetDictionary(TargetDBFactory().GetDictionary());
  // Access has neither defaults nor auto increments, and no schemas.
  auto* columns = Child<QTableWidget>(&dialog, "grdColumns");
  // Column 2 (defaults) and column 5 (auto increment) are hidden for Access, while Not Null
  // (column 3) stays visible.
  EXPECT_TRUE(columns->isColumnHidden(2));
  EXPECT_TRUE(columns->isColumnHidden(5));
  EXPECT_FALSE(columns->isColumnHidden(3));
  EXPECT_TRUE(Child<QWidget>(&dialog, "cbbSchema")->isHidden());

  dialog.SetTableName(" Order Date (USD) ");
  // The name is trimmed, blanks become underscores and the parentheses are dropped: " Order Date
  // (USD) " becomes Order_Date_USD.
  EXPECT_EQ(dialog.TableName(), "Order_Date_USD");
  // Id comes with an empty type.
  dialog.SetFieldList({{"Notes", "Memo"}, {"Id", ""}});
  dialog.FillFromFieldList();
  ASSERT_EQ(columns->rowCount(), 2);
  // Unticking "Not Null" unticks the key.
  columns->item(1, 3)->setCheckState(Qt::Checked);
  columns->item(1, 4)->setCheckState(Qt::Checked);
  // Ticking Not Null, then the key, then unticking Not Null must leave the key unticked too.
  columns->item(1, 3)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(columns->item(1, 4)->checkState(), Qt::Unchecked);

  // A Memo key is refused and unticked.
  columns->item(0, 4)->setCheckState(Qt::Checked);
  QString refused;
  // OK with a Memo column keyed raises the refusal, unticks that key, and leaves the dialog
  // without a positive result.
  RunAnswering([&] { Child<QAbstractButton>(&dialog, "btnOK")->click(); },
               {{QStringLiteral("QMessageBox"), [&](QWidget* box) {
                   refused = MessageText(box);
                   box->close();
                 }}});
  EXPECT_EQ(refused, "can not set primary key to data type Memo");
  EXPECT_EQ(columns->item(0, 4)->checkState(), Qt::Unchecked);
  EXPECT_FALSE(dialog.Result());

  // Inserting goes after the selected row; deleting without a selection names the grid.
  columns->setCurrentCell(0, 0);
  // false targets the column grid: a blank row goes in after row 0, so Id moves from row 1 to row
  // 2.
  dialog.InsertRow(false);
  EXPECT_EQ(columns->rowCount(), 3);
  EXPECT_EQ(columns->item(1, 0)->text(), "");
  EXPECT_EQ(columns->item(2, 0)->text(), "Id");
  // true targets the index grid, which now has one row.
  dialog.InsertRow(true);
  auto* indexes = Child<QTableWidget>(&dialog, "grdIndexes");
  // Clearing the current cell leaves nothing selected, so the delete below is refused and the row
  // stays.
  indexes->setCurrentCell(-1, -1);
  RunAnswering([&] { dialog.DeleteRow(true); }, {{QStringLiteral("QMessageBox"), [&](QWidget* box) {
                                                    refused = MessageText(box);
                                                    box->close();
                                                  }}});
  EXPECT_EQ(refused, "Please select the INDEX you want to delete.");
  EXPECT_EQ(indexes->rowCount(), 1);
  indexes->setCurrentCell(0, 0);
  // With row 0 current, the delete goes through and the index grid is empty.
  dialog.DeleteRow(true);
  EXPECT_EQ(indexes->rowCount(), 0);
}

}  // namespace
}  // namespace vellutab::ui
