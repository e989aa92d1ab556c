#pragma once

// The tree of the target database on the left of the main window: the database, its tables and
// its views, with the context commands to refresh it, create, drop and inspect tables and view
// their data.

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace vellutab {
class TTableCreator;
class TUniDBObjectFactory;
}  // namespace vellutab

namespace vellutab::ui {

class TCreateTableDlg;

class TDBObjectView : public QObject {
 public:
  // None of the widgets is owned. `view_data` runs "View Table Data". The five table commands
  // go to the top of `popup`, before the items already there.
  TDBObjectView(QTreeWidget* tree, QLabel* schema_label, QComboBox* schema_box, QMenu* popup,
                std::function<void()> view_data);
  ~TDBObjectView() override;

  // Fills the tree after a logon.
  void Load(TUniDBObjectFactory& factory);
  // Empties the tree after a logoff.
  void Clear();
  void Refresh();
  // The name of the selected table; empty when no table is selected.
  std::string SelectedTable() const;
  // The name of the selected table or view; empty when neither is selected.
  std::string SelectedTableOrView() const;
  std::string CurrentSchema() const;

  void CreateTable();
  void DropTable();
  void ViewTableStruct();

 private:
  QAction* AddCommand(const QString& name, const QString& caption, const QString& hint,
                      std::function<void()> handler);
  void SelectionChanged();
  void SchemaChanged(const QString& schema);
  void EnableCommands(bool enabled);

  QTreeWidget* tree_;
  QLabel* schema_label_;
  QComboBox* schema_box_;
  QMenu* popup_;
  std::function<void()> view_data_;
  TUniDBObjectFactory* factory_ = nullptr;
  QTreeWidgetItem* root_ = nullptr;
  QTreeWidgetItem* tables_ = nullptr;
  QTreeWidgetItem* views_ = nullptr;
  QAction* refresh_;
  QAction* create_table_;
  QAction* drop_table_;
  QAction* view_struct_;
  QAction* view_data_action_;
  std::unique_ptr<TTableCreator> struct_creator_;
  TCreateTableDlg* struct_dialog_;  // owned by the tree's window
};

}  // namespace vellutab::ui
