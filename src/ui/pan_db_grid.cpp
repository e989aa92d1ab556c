/*
 * Presents an open query in a table view without copying its rows. TQueryModel exposes fetched_
 * rows and reads every cell by moving the query's cursor to record row + 1 and asking the field;
 * fetchMore probes up to 256 records ahead, and fewer than that means the end was reached.
 * TPanDBGrid keeps the last column, row, cell or all selection in selection_ and passes the column
 * / all part to the model, which paints it blue on white. Copy, paste and the long-value viewer
 * all read or write through the model, so the cursor position is shared state that any cell read
 * changes.
 */
#include "ui/pan_db_grid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QHeaderView>
#include <QMenu>

#include "dac/uni_query.h"
#include "ui/dialogs.h"
#include "ui/hourglass.h"
#include "ui/interactive_program.h"
#include "ui/qt_text.h"

namespace vellutab::ui {
namespace {

// Records probed per fetchMore call.
constexpr int kFetchBatch = 256;
// Pixel cap applied by FitColumns after sizing to contents.
constexpr int kWidestColumn = 200;
// Minimum width of the record-number column.
constexpr int kIndicatorWidth = 30;

// Values of these types are shown as hexadecimal digits rather than text.
bool IsBinary(TFieldType type) {
  return type == TFieldType::ftVarBytes || type == TFieldType::ftBlob ||
         type == TFieldType::ftBytes;
}

}  // namespace

TQueryModel::TQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

void TQueryModel::Reset(TUniQuery* query) {
  beginResetModel();
  // A null or inactive query counts as none: at_end_ is then true, so the following fetchMore
  // inserts nothing and the model stays empty.
  query_ = query != nullptr && query->Active() ? query : nullptr;
  fetched_ = 0;
  at_end_ = query_ == nullptr;
  selected_column_ = -1;
  all_selected_ = false;
  endResetModel();
  // The first batch at once, so that the rows are there before the view first asks.
  fetchMore({});
}

void TQueryModel::SetSelectedColumns(int column, bool all) {
  selected_column_ = column;
  all_selected_ = all;
  // Skipped on an empty model, where index(rowCount() - 1, ...) would be invalid; otherwise the
  // whole grid is repainted.
  if (rowCount() > 0 && columnCount() > 0) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
  }
}

// Rows are 0-based, record numbers 1-based: row 4 is record 5. The move is skipped when the cursor
// is already there, unless the query reports Eof.
bool TQueryModel::MoveTo(int row) const {
  if (query_ == nullptr || row < 0) return false;
  if (query_->RecNo() == static_cast<std::size_t>(row) + 1 && !query_->Eof()) return true;
  return query_->MoveToRecNo(static_cast<std::size_t>(row) + 1);
}

std::string TQueryModel::CellText(int row, int column) const {
  if (!MoveTo(row)) return {};
  const TUniField& field = query_->Fields(static_cast<std::size_t>(column));
  return IsBinary(field.DataType()) ? field.AsHex() : field.AsString();
}

bool TQueryModel::IsLongValue(int column) const {
  if (query_ == nullptr || column < 0 || column >= columnCount()) return false;
  const TFieldType type = query_->Fields(static_cast<std::size_t>(column)).DataType();
  // Memo, wide memo and binary columns are the long ones: clicking opens the viewer, and flags
  // never makes them editable.
  return type == TFieldType::ftMemo || type == TFieldType::ftWideMemo || IsBinary(type);
}

int TQueryModel::rowCount(const QModelIndex& parent) const {
  // Only the records fetched so far, not the query's total, so the view grows as fetchMore runs.
  return parent.isValid() ? 0 : fetched_;
}

int TQueryModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || query_ == nullptr) return 0;
  return static_cast<int>(query_->FieldCount());
}

QVariant TQueryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // A cell is highlighted when everything is selected or its column is the selected one; row and
  // cell selections set neither.
  const bool selected = all_selected_ || index.column() == selected_column_;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      if (!MoveTo(index.row())) return {};
      const TUniField& field = query_->Fields(static_cast<std::size_t>(index.column()));
      // A NULL field shows as an empty cell.
      if (field.IsNull()) return {};
      return ToQ(IsBinary(field.DataType()) ? field.AsHex() : field.AsString());
    }
    case Qt::BackgroundRole:
      return selected ? QVariant(QColor(Qt::blue)) : QVariant();
    case Qt::ForegroundRole:
      return selected ? QVariant(QColor(Qt::white)) : QVariant();
    default:
      return {};
  }
}

QVariant TQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || query_ == nullptr) return {};
  // The indicator column shows row + 1, which is the query's record number for that row.
  if (orientation == Qt::Vertical) return section + 1;  // the record number
  if (section < 0 || section >= columnCount()) return {};
  return ToQ(query_->Fields(static_cast<std::size_t>(section)).FieldName());
}

Qt::ItemFlags TQueryModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Cells are editable only while the query uses cached updates, and never in long-value columns.
  if (query_ != nullptr && query_->CachedUpdates() && !IsLongValue(index.column())) {
    flags |= Qt::ItemIsEditable;
  }
  return flags;
}

bool TQueryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !MoveTo(index.row())) return false;
  try {
    query_->Edit();
    TUniField& field = query_->Fields(static_cast<std::size_t>(index.column()));
    const QString text = value.toString();
    // Empty text becomes NULL for every type except the two string types: clearing an integer cell
    // posts NULL, clearing a string cell posts an empty string.
    if (text.isEmpty() && field.DataType() != TFieldType::ftString &&
        field.DataType() != TFieldType::ftWideString) {
      field.Clear();
    } else {
      field.SetAsString(FromQ(text));
    }
    query_->Post();
  } catch (const std::exception& error) {
    // A failed edit or post is cancelled when the query left browse state; dataChanged then makes
    // the view read the cell again so it shows the stored value.
    if (query_->State() != TDataSetState::dsBrowse) query_->Cancel();
    if (post_failed_) post_failed_(error.what());
    emit dataChanged(index, index);
    return false;
  }
  emit dataChanged(index, index);
  return true;
}

bool TQueryModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !at_end_;
}

void TQueryModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || at_end_) return;
  int available = 0;
  // Each probe moves the cursor to the next unfetched record. With 600 records: the first call
  // adds 256, the second 256 (512), the third finds 88, adds them and sets at_end_. With exactly
  // 512, the third call finds 0, sets at_end_ and inserts nothing.
  while (available < kFetchBatch && query_->MoveToRecNo(static_cast<std::size_t>(fetched_) +
                                                        static_cast<std::size_t>(available) + 1)) {
    ++available;
  }
  if (available < kFetchBatch) at_end_ = true;
  if (available == 0) return;
  // The new rows are fetched_ to fetched_ + available - 1, announced before fetched_ grows.
  beginInsertRows({}, fetched_, fetched_ + available - 1);
  fetched_ += available;
  endInsertRows();
}

TPanDBGrid::TPanDBGrid(QWidget* parent) : QTableView(parent), model_(new TQueryModel(this)) {
  setObjectName(QStringLiteral("SqlGrid"));
  setModel(model_);
  setWordWrap(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  verticalHeader()->setMinimumWidth(kIndicatorWidth);
  verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

  // A column header click selects that column; a row header click selects the row and also makes
  // its first cell current, which PasteToCell and the copy use for the current record.
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
          Guarded([this](int column) { Select(TGridSelectKind::Column, column, -1); }));
  connect(verticalHeader(), &QHeaderView::sectionClicked, this, Guarded([this](int row) {
            Select(TGridSelectKind::Row, -1, row);
            setCurrentIndex(model_->index(row, 0));
          }));
  connect(this, &QTableView::clicked, this,
          Guarded([this](const QModelIndex& index) { CellClicked(index); }));

  auto* popup = new QMenu(this);
  popup->setObjectName(QStringLiteral("pmGrid"));
  QAction* font = popup->addAction(QStringLiteral("Font"));
  font->setObjectName(QStringLiteral("miFont"));
  connect(font, &QAction::triggered, this, Guarded([this] { ChooseFont(); }));
  QAction* copy = popup->addAction(QStringLiteral("Copy"));
  copy->setObjectName(QStringLiteral("actCopyGrid"));
  copy->setToolTip(QStringLiteral("Copy From Grid"));
  connect(copy, &QAction::triggered, this, Guarded([this] { CopySelection(); }));
  QAction* paste = popup->addAction(QStringLiteral("Paste"));
  paste->setObjectName(QStringLiteral("actPasteGrid"));
  paste->setToolTip(QStringLiteral("Paste To Grid"));
  connect(paste, &QAction::triggered, this, Guarded([this] { PasteToCell(); }));
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The requested position is in viewport coordinates, hence the mapping before the popup opens.
  connect(this, &QWidget::customContextMenuRequested, this,
          [this, popup](const QPoint& at) { popup->popup(viewport()->mapToGlobal(at)); });
}

void TPanDBGrid::Select(TGridSelectKind kind, int column, int row) {
  selection_ = {kind, column, row};
  // The model only learns the column for a column selection and the flag for all; row and cell
  // selections leave nothing highlighted.
  model_->SetSelectedColumns(kind == TGridSelectKind::Column ? column : -1,
                             kind == TGridSelectKind::All);
}

void TPanDBGrid::selectAll() {
  // Replaces the view's own select-all with this grid's All kind, which copy understands.
  Select(TGridSelectKind::All, -1, -1);
}

void TPanDBGrid::CellClicked(const QModelIndex& index) {
  Select(TGridSelectKind::Cell, index.column(), index.row());
  // Long values are opened in a viewer with the same text or hex digits as the cell.
  if (!model_->IsLongValue(index.column())) return;
  ShowTextViewer(this, model_->CellText(index.row(), index.column()));
}

void TPanDBGrid::CopySelection() {
  const Hourglass hourglass;
  // Every record takes part in a column or all copy, so the rest of the result is read here.
  while (model_->canFetchMore({}))
    model_->fetchMore({});
  TGridCopySource source;
  for (int column = 0; column < model_->columnCount(); ++column)
    source.Titles.push_back(
        FromQ(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()));
  source.RecordCount = static_cast<std::size_t>(model_->rowCount());
  source.Value = [this](std::size_t record, std::size_t column) {
    return model_->CellText(static_cast<int>(record), static_cast<int>(column));
  };
  // Without a current index the first record counts as current. GridCopyText may return nothing,
  // and the clipboard is then left as it was.
  const int current = currentIndex().isValid() ? currentIndex().row() : 0;
  const auto text = GridCopyText(selection_, source, static_cast<std::size_t>(current));
  if (text) QApplication::clipboard()->setText(ToQ(*text));
}

void TPanDBGrid::PasteToCell() {
  // Needs a column: column and cell selections set one, row and all selections leave it at -1. The
  // write goes through setData, so empty text and failed posts follow its rules.
  if (selection_.Column < 0 || !currentIndex().isValid()) return;
  model_->setData(model_->index(currentIndex().row(), selection_.Column),
                  QApplication::clipboard()->text(), Qt::EditRole);
}

void TPanDBGrid::ChooseFont() {
  bool chosen = false;
  // The dialog starts from the grid's present font; cancelling keeps it.
  const QFont font = QFontDialog::getFont(&chosen, this->font(), this, QStringLiteral("Font"));
  if (chosen) setFont(font);
}

void TPanDBGrid::FitColumns() {
  resizeColumnsToContents();
  for (int column = 0; column < model_->columnCount(); ++column) {
    if (columnWidth(column) > kWidestColumn) setColumnWidth(column, kWidestColumn);
  }
}

}  // namespace vellutab::ui
