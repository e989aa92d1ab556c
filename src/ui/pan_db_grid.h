#pragma once

// The result grid of an SQL window: a table view over the rows of an open query, read from the
// query as the view scrolls, with record numbers in the indicator column, the column / row /
// cell / all selections, and "Copy", "Paste" and "Font" on its popup.

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <string>

#include "ui/logic/grid_copy_text.h"

namespace vellutab {
class TUniQuery;
}

namespace vellutab::ui {

// The rows of a query as a Qt model. Rows are read from the query in batches when the view asks
// for more, so a large result never becomes one item per row. Edits are posted through the query
// at once; a failed post is handed to the failure callback and the row keeps its former values.
class TQueryModel : public QAbstractTableModel {
 public:
  explicit TQueryModel(QObject* parent = nullptr);

  // The query (not owned) has just been opened, or closed: the model starts over.
  void Reset(TUniQuery* query);
  void SetSelectedColumns(int column, bool all);
  void SetPostFailed(std::function<void(const std::string& message)> handler) {
    post_failed_ = std::move(handler);
  }

  // The value shown for a cell: the text, or hexadecimal digits for binary values.
  std::string CellText(int row, int column) const;
  bool IsLongValue(int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  bool MoveTo(int row) const;

  TUniQuery* query_ = nullptr;
  int fetched_ = 0;
  bool at_end_ = true;
  int selected_column_ = -1;
  bool all_selected_ = false;
  std::function<void(const std::string&)> post_failed_;
};

class TPanDBGrid : public QTableView {
 public:
  explicit TPanDBGrid(QWidget* parent = nullptr);

  TQueryModel& Model() { return *model_; }
  const TDBGridSelectOptions& Selection() const { return selection_; }
  // Puts the text of the selection on the clipboard; nothing without a selection or records.
  void CopySelection();
  // The clipboard's text becomes the value of the selected column in the current record.
  void PasteToCell();
  void ChooseFont();
  // Column widths from the contents, none wider than 200 pixels.
  void FitColumns();
  void selectAll() override;

 private:
  void Select(TGridSelectKind kind, int column, int row);
  void CellClicked(const QModelIndex& index);

  TQueryModel* model_;
  TDBGridSelectOptions selection_;
};

}  // namespace vellutab::ui
