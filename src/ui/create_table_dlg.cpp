/*
 * Runs the create-table dialog and its result window. The dialog keeps the user's columns and
 * indexes in two grid widgets. Input() reads those grids into a TCreateTableInput, which is the
 * one path to the SQL preview (ViewSql) and to creation (OkClicked); both hand a TTableInfo built
 * from that input to the table creator for the call only. SetCreator must come before
 * SetTableName, FillFromFieldList, FillFromStructure, ViewSql and OK, because all of them
 * dereference creator_. In viewing mode the insert and delete buttons are hidden and OK only
 * closes the dialog.
 */
#include "ui/create_table_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "database/dictionary.h"
#include "database/tables/table_creator.h"
#include "ui/interactive_program.h"
#include "ui/qt_text.h"
#include "ui/sql_editor.h"

namespace vellutab::ui {
namespace {

// Grid column positions. They must follow the order of the titles given to NewGrid in the
// constructor, because every setItem, cellWidget and setColumnHidden call addresses cells by these
// values.
enum ColumnCell { kName, kType, kDefault, kNotNull, kPrimaryKey, kAutoIncrement };
enum IndexCell { kIndexName, kIndexColumns, kIndexKind };

// Makes an empty grid with one column per title. A whole row is selected at a time, and at most
// one row, so currentRow() names the row that InsertRow and DeleteRow act on.
QTableWidget* NewGrid(QWidget* parent, const QString& name, const QStringList& titles) {
  auto* grid = new QTableWidget(0, static_cast<int>(titles.size()), parent);
  grid->setObjectName(name);
  grid->setHorizontalHeaderLabels(titles);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

// Makes a check-box cell that the user can tick but not edit as text; Checked() reads it back.
QTableWidgetItem* CheckItem(bool checked) {
  auto* item = new QTableWidgetItem;
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return item;
}

// A missing cell counts as unchecked, so rows without check items read as false.
bool Checked(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item != nullptr && item->checkState() == Qt::Checked;
}

// Reads a cell as text, whether the cell holds a combo box or a plain item. An editable combo such
// as the type box returns whatever was typed, for example "VARCHAR(20)", even if that is not in
// its list. A non-editable combo with no selection returns an empty string, and so does a missing
// item.
std::string CellText(const QTableWidget* grid, int row, int column) {
  if (const auto* combo = qobject_cast<QComboBox*>(grid->cellWidget(row, column))) {
    return combo->currentIndex() < 0 && !combo->isEditable() ? std::string()
                                                             : FromQ(combo->currentText());
  }
  const QTableWidgetItem* item = grid->item(row, column);
  return item != nullptr ? FromQ(item->text()) : std::string();
}

// Makes a flat tool button with a standard style icon. The tooltip comes from the caller.
QToolButton* RowButton(QWidget* parent, const QString& name, const QString& hint,
                       QStyle::StandardPixmap pixmap) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setIcon(parent->style()->standardIcon(pixmap));
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// Builds the message window with a word-wrapped message above a read-only SQL editor. The window
// starts at about 80 average characters wide and 20 lines high.
TSqlMessageForm::TSqlMessageForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TSqlMessageForm"));
  setWindowTitle(QStringLiteral("Sql Message"));
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("txtMessage"));
  message_->setWordWrap(true);
  sql_ = NewSqlEditor(this, QStringLiteral("edtSql"), true);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addWidget(sql_, 1);
  layout->addLayout(buttons);
  resize(fontMetrics().averageCharWidth() * 80, fontMetrics().height() * 20);
}

// Shows the window modally and returns only when it is closed. Errors show in red, other messages
// in black.
void TSqlMessageForm::ShowMessage(const std::string& message, bool error, const std::string& sql) {
  message_->setText(ToQ(message));
  message_->setStyleSheet(error ? QStringLiteral("color: red") : QStringLiteral("color: black"));
  sql_->setPlainText(ToQ(sql));
  exec();
}

// message_form_ is a child of the dialog, so one result window is reused for every OK.
TCreateTableDlg::TCreateTableDlg(QWidget* parent)
    : QDialog(parent), message_form_(new TSqlMessageForm(this)) {
  setObjectName(QStringLiteral("TCreateTableDlg"));
  setWindowTitle(QStringLiteral("Create Table"));

  schema_label_ = new QLabel(QStringLiteral("Schema"), this);
  schema_label_->setObjectName(QStringLiteral("lblSchema"));
  schema_box_ = new QComboBox(this);
  schema_box_->setObjectName(QStringLiteral("cbbSchema"));
  table_name_ = new QLineEdit(this);
  table_name_->setObjectName(QStringLiteral("edtTableName"));
  auto* names = new QFormLayout;
  names->addRow(schema_label_, schema_box_);
  names->addRow(QStringLiteral("Table Name"), table_name_);

  columns_ = NewGrid(this, QStringLiteral("grdColumns"),
                     {QStringLiteral("Field Name"), QStringLiteral("Data Type"),
                      QStringLiteral("Default "), QStringLiteral("Not Null"),
                      QStringLiteral("Primary Key"), QStringLiteral("Auto Increament")});
  indexes_ = NewGrid(
      this, QStringLiteral("grdIndexes"),
      {QStringLiteral("Index Name"), QStringLiteral("Columns"), QStringLiteral("Index Type")});
  // Only edits in the Not Null column are forwarded; see NotNullChanged.
  connect(columns_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() == kNotNull) NotNullChanged(item->row());
  });

  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("pgcTable"));
  // Builds one tab page: the grid plus an insert and a delete button. The indexes flag chooses the
  // button names and which grid InsertRow and DeleteRow act on.
  const auto page = [this](QTableWidget* grid, const QString& name, const QString& caption,
                           bool indexes) {
    auto* widget = new QWidget(pages_);
    widget->setObjectName(name);
    QToolButton* insert = RowButton(
        widget, indexes ? QStringLiteral("btnInsertIndex") : QStringLiteral("btnInsertColumn"),
        QStringLiteral("Insert Column"), QStyle::SP_FileDialogNewFolder);
    QToolButton* remove = RowButton(
        widget, indexes ? QStringLiteral("btnDeleteIndex") : QStringLiteral("btnDeleteColumn"),
        QStringLiteral("Delete Column"), QStyle::SP_TrashIcon);
    connect(insert, &QToolButton::clicked, this, Guarded([this, indexes] { InsertRow(indexes); }));
    connect(remove, &QToolButton::clicked, this, Guarded([this, indexes] { DeleteRow(indexes); }));
    // Collected so SetViewingMode can hide all four buttons together.
    row_buttons_.push_back(insert);
    row_buttons_.push_back(remove);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(insert);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(widget);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    pages_->addTab(widget, caption);
  };
  page(columns_, QStringLiteral("tsColumns"), QStringLiteral("Columns"), false);
  page(indexes_, QStringLiteral("tsIndexes"), QStringLiteral("Indexes"), true);

  // Page 0 of views_ is the design form and page 1 is the SQL text; ViewForm and ViewSql switch
  // between them.
  sql_ = NewSqlEditor(this, QStringLiteral("synSql"), true);
  auto* design = new QWidget(this);
  design->setObjectName(QStringLiteral("pnlDesign"));
  auto* design_layout = new QVBoxLayout(design);
  design_layout->setContentsMargins(0, 0, 0, 0);
  design_layout->addLayout(names);
  design_layout->addWidget(pages_, 1);
  views_ = new QStackedWidget(this);
  views_->addWidget(design);
  views_->addWidget(sql_);

  change_view_ = new QToolButton(this);
  change_view_->setObjectName(QStringLiteral("btnChangeView"));
  change_view_->setText(QStringLiteral("View Form"));
  change_view_->setPopupMode(QToolButton::MenuButtonPopup);
  auto* view_menu = new QMenu(change_view_);
  QAction* view_sql = view_menu->addAction(QStringLiteral("View SQL"));
  view_sql->setObjectName(QStringLiteral("miViewSql"));
  connect(view_sql, &QAction::triggered, this, Guarded([this] { ViewSql(); }));
  QAction* view_form = view_menu->addAction(QStringLiteral("View Form"));
  view_form->setObjectName(QStringLiteral("miViewForm"));
  connect(view_form, &QAction::triggered, this, Guarded([this] { ViewForm(); }));
  change_view_->setMenu(view_menu);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, Guarded([this] { OkClicked(); }));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  // Cancel clears result_, so Result() is false after a cancelled dialog.
  connect(cancel, &QPushButton::clicked, this, [this] {
    result_ = false;
    reject();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(change_view_);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(views_, 1);
  layout->addLayout(buttons);
  // Sizes the dialog in units of the width and height of "M": 60 wide and 26 high.
  const QSize text = fontMetrics().size(0, QStringLiteral("M"));
  resize(text.width() * 60, text.height() * 26);
  LayOutGrids();
}

// Shows the index page and then the column page, so Qt has shown each page once and the dialog
// ends on the Columns tab.
void TCreateTableDlg::LayOutGrids() {
  pages_->setCurrentIndex(1);
  pages_->setCurrentIndex(0);
}

void TCreateTableDlg::SetViewingMode(bool viewing) {
  viewing_ = viewing;
  for (QToolButton* button : row_buttons_)
    button->setVisible(!viewing);
}

// Hides the grid columns and the index tab that the creator's database does not support. The
// creator is only pointed to, never owned, and must outlive its use here.
void TCreateTableDlg::SetCreator(TTableCreator* creator) {
  creator_ = creator;
  columns_->setColumnHidden(kAutoIncrement, !creator->SupportsAutoIncrement());
  columns_->setColumnHidden(kDefault, !creator->SupportsDefaultValue());
  columns_->setColumnHidden(kNotNull, !creator->SupportsNotNull());
  pages_->setTabVisible(1, creator->SupportsIndexes());
}

// Fills the schema box only when the database has schemas, otherwise the label and box are hidden.
// The current schema is selected if there is one, else the default schema.
void TCreateTableDlg::SetDictionary(TDBDictionary& dictionary) {
  const bool schemas = dictionary.SupportsSchemas();
  schema_label_->setVisible(schemas);
  schema_box_->setVisible(schemas);
  schema_box_->clear();
  if (!schemas) return;
  for (const std::string& schema : dictionary.GetSchemas())
    schema_box_->addItem(ToQ(schema));
  const std::string current = dictionary.CurrentSchema();
  SelectSchema(current.empty() ? dictionary.GetDefaultSchema() : current);
}

// A name not in the list leaves the selection as it was.
void TCreateTableDlg::SelectSchema(const std::string& name) {
  const int index = schema_box_->findText(ToQ(name));
  if (index >= 0) schema_box_->setCurrentIndex(index);
}

// creator_ must already be set.
void TCreateTableDlg::SetTableName(const std::string& name) {
  table_name_->setText(ToQ(creator_->CleanTableName(name)));
}

std::string TCreateTableDlg::TableName() const {
  return FromQ(table_name_->text());
}

void TCreateTableDlg::SetFieldList(std::vector<std::pair<std::string, std::string>> fields) {
  fields_ = std::move(fields);
}

// Rebuilds the grids from the name=type pairs given to SetFieldList. With no pairs both grids stay
// empty.
void TCreateTableDlg::FillFromFieldList() {
  columns_->setRowCount(0);
  indexes_->setRowCount(0);
  if (fields_.empty()) return;
  TCreateTableInput input;
  input.Columns = ColumnRowsFromFieldList(*creator_, fields_);
  ShowInput(input);
  LayOutGrids();
}

// Loads an existing table's structure. The grids are emptied first; when the structure has no
// columns, no rows are shown, not even index rows.
void TCreateTableDlg::FillFromStructure(const TTableInfo& info) {
  const TCreateTableInput input = InputFromStructure(*creator_, info);
  SelectSchema(input.Schema);
  table_name_->setText(ToQ(input.TableName));
  columns_->setRowCount(0);
  indexes_->setRowCount(0);
  if (input.Columns.empty()) return;
  ShowInput(input);
  LayOutGrids();
}

// Appends each row at the end of its grid, so rows keep their order from the input.
void TCreateTableDlg::ShowInput(const TCreateTableInput& input) {
  for (const TColumnRow& column : input.Columns)
    AddColumnRow(columns_->rowCount(), column);
  for (const TIndexRow& index : input.Indexes)
    AddIndexRow(indexes_->rowCount(), index);
}

// Blocking signals keeps itemChanged from reaching NotNullChanged while the row is half built,
// when the Primary Key and Auto Increment items it touches may not exist yet. The type box is
// editable and lists the creator's type names when a creator is set.
void TCreateTableDlg::AddColumnRow(int row, const TColumnRow& column) {
  const QSignalBlocker blocker(columns_);
  columns_->insertRow(row);
  columns_->setItem(row, kName, new QTableWidgetItem(ToQ(column.Name)));
  auto* type = new QComboBox(columns_);
  type->setEditable(true);
  if (creator_ != nullptr) {
    for (const std::string& name : creator_->FieldTypeNames())
      type->addItem(ToQ(name));
  }
  type->setCurrentText(ToQ(column.Type));
  columns_->setCellWidget(row, kType, type);
  columns_->setItem(row, kDefault, new QTableWidgetItem(ToQ(column.Default)));
  columns_->setItem(row, kNotNull, CheckItem(column.NotNull));
  columns_->setItem(row, kPrimaryKey, CheckItem(column.PrimaryKey));
  columns_->setItem(row, kAutoIncrement, CheckItem(column.AutoIncrement));
}

// The kind box lists kIndexKinds, and index.Kind is the position in that list.
void TCreateTableDlg::AddIndexRow(int row, const TIndexRow& index) {
  indexes_->insertRow(row);
  indexes_->setItem(row, kIndexName, new QTableWidgetItem(ToQ(index.Name)));
  indexes_->setItem(row, kIndexColumns, new QTableWidgetItem(ToQ(index.Columns)));
  auto* kind = new QComboBox(indexes_);
  for (const char* name : kIndexKinds)
    kind->addItem(QString::fromLatin1(name));
  kind->setCurrentIndex(index.Kind);
  indexes_->setCellWidget(row, kIndexKind, kind);
}

// Reads the schema only while the schema box is shown, and gives an empty schema otherwise. An
// index row whose kind box is missing gets kind -1.
TCreateTableInput TCreateTableDlg::Input() const {
  TCreateTableInput input;
  input.Schema = schema_box_->isHidden() ? std::string() : FromQ(schema_box_->currentText());
  input.TableName = TableName();
  for (int row = 0; row < columns_->rowCount(); ++row) {
    input.Columns.push_back({CellText(columns_, row, kName), CellText(columns_, row, kType),
                             CellText(columns_, row, kDefault), Checked(columns_, row, kNotNull),
                             Checked(columns_, row, kPrimaryKey),
                             Checked(columns_, row, kAutoIncrement)});
  }
  for (int row = 0; row < indexes_->rowCount(); ++row) {
    const auto* kind = qobject_cast<QComboBox*>(indexes_->cellWidget(row, kIndexKind));
    input.Indexes.push_back({CellText(indexes_, row, kIndexName),
                             CellText(indexes_, row, kIndexColumns),
                             kind != nullptr ? kind->currentIndex() : -1});
  }
  return input;
}

// Unticking Not Null also clears Primary Key and Auto Increment on that row. The blocker stops
// these changes from coming back through itemChanged. Ticking Primary Key does not tick Not Null
// here.
void TCreateTableDlg::NotNullChanged(int row) {
  if (Checked(columns_, row, kNotNull)) return;
  const QSignalBlocker blocker(columns_);
  columns_->item(row, kPrimaryKey)->setCheckState(Qt::Unchecked);
  columns_->item(row, kAutoIncrement)->setCheckState(Qt::Unchecked);
}

// Puts a new empty row below the current row, or at the top when the grid is empty or nothing is
// selected. For example, with 3 rows and row 1 current, the new row becomes row 2 and then gets
// the focus.
void TCreateTableDlg::InsertRow(bool indexes) {
  QTableWidget* grid = indexes ? indexes_ : columns_;
  int selected = grid->currentRow();
  if (selected >= grid->rowCount()) selected = grid->rowCount() - 1;
  const int row = grid->rowCount() == 0 || selected < 0 ? 0 : selected + 1;
  if (indexes) {
    AddIndexRow(row, {});
  } else {
    AddColumnRow(row, {});
  }
  grid->setCurrentCell(row, 0);
}

// An empty grid is left alone with no message. A grid that has rows but no current row asks the
// user to pick one.
void TCreateTableDlg::DeleteRow(bool indexes) {
  QTableWidget* grid = indexes ? indexes_ : columns_;
  if (grid->rowCount() == 0) return;
  int selected = grid->currentRow();
  if (selected >= grid->rowCount()) selected = grid->rowCount() - 1;
  if (selected < 0) {
    QMessageBox::information(this, windowTitle(),
                             indexes
                                 ? QStringLiteral("Please select the INDEX you want to delete.")
                                 : QStringLiteral("Please select the COLUMN you want to delete."));
    return;
  }
  grid->removeRow(selected);
}

// Builds the SQL from the current input without running it. The TTableInfo is attached to the
// creator only while the statements are built and is detached before the local unique_ptr frees
// it.
void TCreateTableDlg::ViewSql() {
  change_view_->setText(QStringLiteral("View SQL"));
  views_->setCurrentWidget(sql_);
  const std::unique_ptr<TTableInfo> info = CollectTableInfo(Input());
  creator_->SetTableInfo(info.get());
  creator_->BuildStatements();
  sql_->setPlainText(ToQ(creator_->GetSqlText()));
  creator_->SetTableInfo(nullptr);
}

void TCreateTableDlg::ViewForm() {
  change_view_->setText(QStringLiteral("View Form"));
  views_->setCurrentIndex(0);
}

// Tells the user about the problem and then moves to where it is. For PrimaryKey the offending
// Primary Key box is unticked and its row selected. For IndexGrid the Indexes tab is opened at the
// problem row.
void TCreateTableDlg::ShowProblem(const TInputProblem& problem) {
  QMessageBox::information(this, windowTitle(), ToQ(problem.Message));
  switch (problem.Place) {
    case TInputPlace::TableName:
      table_name_->setFocus();
      return;
    case TInputPlace::ColumnGrid:
      pages_->setCurrentIndex(0);
      columns_->setFocus();
      return;
    case TInputPlace::ColumnName:
      columns_->setCurrentCell(problem.Row, kName);
      return;
    case TInputPlace::ColumnType:
      columns_->setCurrentCell(problem.Row, kType);
      return;
    case TInputPlace::PrimaryKey:
      pages_->setCurrentIndex(0);
      columns_->item(problem.Row, kPrimaryKey)->setCheckState(Qt::Unchecked);
      columns_->selectRow(problem.Row);
      return;
    case TInputPlace::IndexGrid:
      pages_->setCurrentIndex(1);
      indexes_->setCurrentCell(problem.Row, kIndexName);
      return;
  }
}

// In viewing mode OK just closes. Otherwise the input is checked first; a problem keeps the dialog
// open without calling Execute.
void TCreateTableDlg::OkClicked() {
  if (viewing_) {
    accept();
    return;
  }
  result_ = false;
  const TCreateTableInput input = Input();
  if (const auto problem = CheckCreateTableInput(*creator_, input)) {
    ShowProblem(*problem);
    return;
  }
  const std::unique_ptr<TTableInfo> info = CollectTableInfo(input);
  creator_->SetTableInfo(info.get());
  std::string failure;
  // An exception from Execute is turned into the failure text, so the outcome is still shown and
  // the creator is still detached.
  try {
    result_ = creator_->Execute();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  creator_->SetTableInfo(nullptr);
  // Example: Execute throws "syntax error", so the message is "Table create failed." followed by a
  // new line and "syntax error".
  const std::string message = result_           ? "Table created."
                              : failure.empty() ? "Table create failed."
                                                : "Table create failed.\n" + failure;
  message_form_->ShowMessage(message, !result_, creator_->GetSqlText());
  // The dialog closes only on success; after a failure it stays open so the input can be changed
  // and OK pressed again.
  if (result_) accept();
}

}  // namespace vellutab::ui
