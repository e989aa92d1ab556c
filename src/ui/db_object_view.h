#pragma once

// The tree of the target database on the left of the main window: the database, its tables and
// its views.

#include <QObject>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace vellutab {
class TUniDBObjectFactory;
}

namespace vellutab::ui {

class TDBObjectView : public QObject {
 public:
  // None of the widgets is owned. `view_data` runs "View Table Data".
  TDBObjectView(QTreeWidget* tree, QLabel* schema_label, QComboBox* schema_box, QMenu* popup,
                std::function<void()> view_data);

  // Fills the tree after a logon.
  void Load(TUniDBObjectFactory& factory);
  // Empties the tree after a logoff.
  void Clear();
  void Refresh();
  // The name of the selected table or view; empty when neither is selected.
  std::string SelectedTableOrView() const;
  std::string CurrentSchema() const;

 private:
  QTreeWidget* tree_;
  QLabel* schema_label_;
  QComboBox* schema_box_;
  QMenu* popup_;
  std::function<void()> view_data_;
  TUniDBObjectFactory* factory_ = nullptr;
  QTreeWidgetItem* tables_ = nullptr;
  QTreeWidgetItem* views_ = nullptr;
};

}  // namespace vellutab::ui
