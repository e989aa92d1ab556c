/*
 * Keeps a database object tree, a schema box and a popup menu in step with one connected database.
 * Load stores the factory, fills the schema box, and builds a root node with Tables and Views
 * groups that Refresh fills for the current schema. The popup commands stay disabled until Load
 * and are disabled again by Clear, which drops the factory; each handler also returns early
 * without a factory. Selection changes push the selected table name into the factory's dictionary,
 * and the structure view reuses one TCreateTableDlg in viewing mode.
 */
#include "ui/db_object_view.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QTreeWidget>
#include <utility>
#include <vector>

#include "database/factory/db_factories.h"
#include "database/tables/table_creator.h"
#include "platform/text.h"
#include "ui/create_table_dlg.h"
#include "ui/hourglass.h"
#include "ui/interactive_program.h"
#include "ui/logic/sql_texts.h"
#include "ui/qt_text.h"
#include "ui/table_create_commands.h"

namespace vellutab::ui {
namespace {

// Only databases with schemas show the schema box.
bool HasSchemas(const std::string& db_type) {
  // The comparison ignores case: for example "SQLite" becomes "sqlite" and gives false.
  const std::string lower = text::LowerCase(db_type);
  return lower != "access" && lower != "sqlite" && lower != "dbf";
}

// Counts ancestors. The root node is level 0, the Tables and Views groups are level 1, and each
// table or view is level 2.
int Level(const QTreeWidgetItem* node) {
  int level = 0;
  for (const QTreeWidgetItem* parent = node->parent(); parent != nullptr; parent = parent->parent())
    ++level;
  return level;
}

}  // namespace

TDBObjectView::TDBObjectView(QTreeWidget* tree, QLabel* schema_label, QComboBox* schema_box,
                             QMenu* popup, std::function<void()> view_data)
    : QObject(tree),
      tree_(tree),
      schema_label_(schema_label),
      schema_box_(schema_box),
      popup_(popup),
      view_data_(std::move(view_data)),
      struct_dialog_(new TCreateTableDlg(tree->window())) {
  struct_dialog_->SetViewingMode(true);
  tree_->setHeaderHidden(true);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this,
          Guarded([this](QTreeWidgetItem*, int) { view_data_(); }));
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    popup_->popup(tree_->viewport()->mapToGlobal(position));
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this, Guarded([this] { SelectionChanged(); }));
  connect(schema_box_, &QComboBox::textActivated, this,
          Guarded([this](const QString& schema) { SchemaChanged(schema); }));

  // The new commands go in front of the popup's existing first action, with a separator between
  // them and the old items when there were any. With an empty popup, first is null and they are
  // simply added.
  QAction* first = popup_->actions().isEmpty() ? nullptr : popup_->actions().constFirst();
  refresh_ = AddCommand(QStringLiteral("miRefresh"), QStringLiteral("Refresh"),
                        QStringLiteral("Refresh Object Tree"), [this] { Refresh(); });
  create_table_ = AddCommand(QStringLiteral("miCreateTable"), QStringLiteral("Create Table"),
                             QStringLiteral("Create New Table"), [this] { CreateTable(); });
  drop_table_ = AddCommand(QStringLiteral("miDropTable"), QStringLiteral("Drop Table"),
                           QStringLiteral("Drop Table"), [this] { DropTable(); });
  view_struct_ =
      AddCommand(QStringLiteral("miViewTableStruct"), QStringLiteral("View Table Struct"),
                 QStringLiteral("View Table Struct"), [this] { ViewTableStruct(); });
  view_data_action_ =
      AddCommand(QStringLiteral("miViewTableData"), QStringLiteral("View Table Data"),
                 QStringLiteral("View Table Data"), [this] { view_data_(); });
  popup_->insertActions(first,
                        {refresh_, create_table_, drop_table_, view_struct_, view_data_action_});
  if (first != nullptr) popup_->insertSeparator(first);
  // Nothing can run before Load supplies a factory.
  EnableCommands(false);
}

TDBObjectView::~TDBObjectView() = default;

QAction* TDBObjectView::AddCommand(const QString& name, const QString& caption, const QString& hint,
                                   std::function<void()> handler) {
  auto* action = new QAction(caption, popup_);
  action->setObjectName(name);
  action->setToolTip(hint);
  action->setStatusTip(hint);
  connect(action, &QAction::triggered, this, Guarded(std::move(handler)));
  return action;
}

void TDBObjectView::EnableCommands(bool enabled) {
  for (QAction* action : {refresh_, create_table_, drop_table_, view_struct_, view_data_action_})
    action->setEnabled(enabled);
}

// The factory is only pointed to and must stay valid until Clear or the next Load. The schema box
// shows the dictionary's current schema, or its default schema when that is in the list.
void TDBObjectView::Load(TUniDBObjectFactory& factory) {
  factory_ = &factory;
  TDBDictionary& dictionary = factory.GetDictionary();
  const bool schemas = HasSchemas(factory.GetDBType());
  schema_label_->setVisible(schemas);
  schema_box_->setVisible(schemas);
  schema_box_->clear();
  if (schemas) {
    for (const std::string& schema : dictionary.GetSchemas())
      schema_box_->addItem(ToQ(schema));
    const int index = schema_box_->findText(ToQ(dictionary.GetDefaultSchema()));
    if (index >= 0) schema_box_->setCurrentIndex(index);
    schema_box_->setEnabled(true);
    schema_box_->setCurrentText(ToQ(dictionary.CurrentSchema()));
  }
  const QStyle* style = tree_->style();
  tree_->clear();
  root_ = new QTreeWidgetItem(tree_, {ToQ(dictionary.GetDatabaseTitle())});
  root_->setIcon(0, style->standardIcon(QStyle::SP_DriveHDIcon));
  tables_ = new QTreeWidgetItem(root_, {QStringLiteral("Tables")});
  tables_->setIcon(0, style->standardIcon(QStyle::SP_DirIcon));
  views_ = new QTreeWidgetItem(root_, {QStringLiteral("Views")});
  views_->setIcon(0, style->standardIcon(QStyle::SP_DirLinkIcon));
  // The groups show an expand indicator even when they have no children.
  for (QTreeWidgetItem* group : {tables_, views_})
    group->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  // Refresh fills the groups, and SelectionChanged then sets the table commands and the
  // dictionary's current table from the new tree.
  Refresh();
  EnableCommands(true);
  SelectionChanged();
}

void TDBObjectView::Clear() {
  schema_box_->clear();
  tree_->clear();
  root_ = nullptr;
  tables_ = nullptr;
  views_ = nullptr;
  factory_ = nullptr;
  EnableCommands(false);
}

// Replaces the children of both groups with the dictionary's tables and views for the schema in
// the box, or for an empty schema when the box is hidden. The old child nodes are deleted.
void TDBObjectView::Refresh() {
  if (factory_ == nullptr) return;
  const Hourglass hourglass;
  TDBDictionary& dictionary = factory_->GetDictionary();
  const std::string schema = CurrentSchema();
  const QStyle* style = tree_->style();
  const auto fill = [style](QTreeWidgetItem* group, const std::vector<std::string>& names,
                            QStyle::StandardPixmap image) {
    qDeleteAll(group->takeChildren());
    for (const std::string& name : names) {
      auto* node = new QTreeWidgetItem(group, {ToQ(name)});
      node->setIcon(0, style->standardIcon(image));
    }
  };
  fill(tables_, dictionary.GetTables(schema), QStyle::SP_FileIcon);
  fill(views_, dictionary.GetViews(schema), QStyle::SP_FileLinkIcon);
  tree_->expandAll();
  tree_->scrollToTop();
}

// Only a direct child of the Tables group counts, so a view or a group node gives an empty name.
std::string TDBObjectView::SelectedTable() const {
  const QTreeWidgetItem* node = tree_->currentItem();
  if (node == nullptr || tables_ == nullptr || node->parent() != tables_) return {};
  return FromQ(node->text(0));
}

// Any level-2 node counts, whether it is a table or a view.
std::string TDBObjectView::SelectedTableOrView() const {
  const QTreeWidgetItem* node = tree_->currentItem();
  if (node == nullptr || Level(node) != 2) return {};
  return FromQ(node->text(0));
}

std::string TDBObjectView::CurrentSchema() const {
  return !schema_box_->isHidden() ? FromQ(schema_box_->currentText()) : std::string();
}

// Drop and View Struct need a table. An empty name is passed to the dictionary when none is
// selected.
void TDBObjectView::SelectionChanged() {
  const std::string table = SelectedTable();
  drop_table_->setEnabled(!table.empty());
  view_struct_->setEnabled(!table.empty());
  if (factory_ != nullptr) factory_->GetDictionary().SetCurrentTable(table);
}

// The root node takes the schema's name, and the tree is rebuilt for that schema.
void TDBObjectView::SchemaChanged(const QString& schema) {
  if (factory_ == nullptr) return;
  if (root_ != nullptr) root_->setText(0, schema);
  factory_->GetDictionary().SetCurrentSchema(FromQ(schema));
  Refresh();
}

// The tree is refreshed after the creation dialog closes, whether or not a table was made.
void TDBObjectView::CreateTable() {
  if (factory_ == nullptr) return;
  TNewTableCreator(*factory_).Run(tree_->window());
  Refresh();
}

void TDBObjectView::DropTable() {
  const std::string table = SelectedTable();
  if (table.empty() || factory_ == nullptr) {
    QMessageBox::information(tree_->window(), tree_->window()->windowTitle(),
                             QStringLiteral("Please select a table."));
    return;
  }
  // The drop runs only when the user confirms with OK.
  if (QMessageBox::question(tree_->window(), tree_->window()->windowTitle(),
                            ToQ(DropTableQuestion(table)),
                            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
    return;
  }
  TDBDictionary& dictionary = factory_->GetDictionary();
  factory_->SqlExecutor().ExecuteScript(dictionary.GetDropTableSql(CurrentSchema(), table));
  Refresh();
}

void TDBObjectView::ViewTableStruct() {
  const std::string table = SelectedTable();
  if (table.empty() || factory_ == nullptr) {
    QMessageBox::information(tree_->window(), tree_->window()->windowTitle(),
                             QStringLiteral("Please select a table."));
    return;
  }
  TDBDictionary& dictionary = factory_->GetDictionary();
  const std::unique_ptr<TTableInfo> info = dictionary.GetTableInfo(CurrentSchema(), table);
  // A new creator is made for each view and kept in struct_creator_, because the dialog only
  // points to it and uses it while exec() runs.
  struct_creator_ = NewTableCreator(*factory_);
  struct_dialog_->SetCreator(struct_creator_.get());
  struct_dialog_->SetDictionary(dictionary);
  struct_dialog_->FillFromStructure(*info);
  struct_dialog_->exec();
}

}  // namespace vellutab::ui
