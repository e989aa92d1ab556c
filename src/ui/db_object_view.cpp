#include "ui/db_object_view.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <utility>
#include <vector>

#include "database/factory/db_factories.h"
#include "platform/text.h"
#include "ui/hourglass.h"
#include "ui/interactive_program.h"
#include "ui/qt_text.h"

namespace vellutab::ui {
namespace {

constexpr int kObjectRole = Qt::UserRole + 1;  // true on table and view nodes

// Only databases with schemas show the schema box.
bool HasSchemas(const std::string& db_type) {
  const std::string lower = text::LowerCase(db_type);
  return lower != "access" && lower != "sqlite" && lower != "dbf";
}

}  // namespace

TDBObjectView::TDBObjectView(QTreeWidget* tree, QLabel* schema_label, QComboBox* schema_box,
                             QMenu* popup, std::function<void()> view_data)
    : QObject(tree),
      tree_(tree),
      schema_label_(schema_label),
      schema_box_(schema_box),
      popup_(popup),
      view_data_(std::move(view_data)) {
  tree_->setHeaderHidden(true);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this,
          Guarded([this](QTreeWidgetItem*, int) { view_data_(); }));
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    popup_->popup(tree_->viewport()->mapToGlobal(position));
  });
}

void TDBObjectView::Load(TUniDBObjectFactory& factory) {
  factory_ = &factory;
  const bool schemas = HasSchemas(factory.GetDBType());
  schema_label_->setVisible(schemas);
  schema_box_->setVisible(schemas);
  schema_box_->clear();
  if (schemas) {
    for (const std::string& schema : factory.GetDictionary().GetSchemas()) {
      schema_box_->addItem(ToQ(schema));
    }
    schema_box_->setEnabled(true);
  }
  tree_->clear();
  auto* root = new QTreeWidgetItem(tree_, {ToQ(factory.GetLogon().GetConnectionTitle())});
  tables_ = new QTreeWidgetItem(root, {QStringLiteral("Tables")});
  views_ = new QTreeWidgetItem(root, {QStringLiteral("Views")});
  Refresh();
}

void TDBObjectView::Clear() {
  schema_box_->clear();
  tree_->clear();
  tables_ = nullptr;
  views_ = nullptr;
  factory_ = nullptr;
}

void TDBObjectView::Refresh() {
  if (factory_ == nullptr) return;
  const Hourglass hourglass;
  TDBDictionary& dictionary = factory_->GetDictionary();
  const std::string schema = CurrentSchema();
  const auto fill = [](QTreeWidgetItem* group, const std::vector<std::string>& names) {
    qDeleteAll(group->takeChildren());
    for (const std::string& name : names) {
      auto* node = new QTreeWidgetItem(group, {ToQ(name)});
      node->setData(0, kObjectRole, true);
    }
  };
  fill(tables_, dictionary.GetTables(schema));
  fill(views_, dictionary.GetViews(schema));
  tree_->expandAll();
  tree_->scrollToTop();
}

std::string TDBObjectView::SelectedTableOrView() const {
  const QTreeWidgetItem* node = tree_->currentItem();
  if (node == nullptr || !node->data(0, kObjectRole).toBool()) return {};
  return FromQ(node->text(0));
}

std::string TDBObjectView::CurrentSchema() const {
  return !schema_box_->isHidden() ? FromQ(schema_box_->currentText()) : std::string();
}

}  // namespace vellutab::ui
