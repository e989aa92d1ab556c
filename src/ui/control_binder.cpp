/*
 * Connects the widgets of a page to the controls of a TPageForm. For every control, BindControls
 * finds the child widget with the control's name, picks a binder by the widget's and the control's
 * types, and calls the new Shown once so the widget starts in the control's state. Each binder
 * sets the control's Shown callback, which copies the control's state into the widget, and most
 * binders connect the widget's user signals back to the control's setters. Shown lambdas keep a
 * reference to the control and a pointer to the widget, so both must outlive the binding.
 * TPathComboEdit, a combo with a browse button, and TBalloonHint, a zero-size placeholder naming
 * the widget a hint points at, are widgets made for these binders.
 */
#include "ui/control_binder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <limits>
#include <memory>

#include "ui/interactive_program.h"
#include "ui/logic/forms/page_form.h"
#include "ui/qt_text.h"

namespace vellutab::ui {
namespace {

QStringList ToQList(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items)
    list << ToQ(item);
  return list;
}

// Enabled, visible and focus follow the control.
void Follow(QWidget* widget, const TControl& control, bool focus) {
  // Enabled and visible are applied on every Shown call; focus is taken only when the caller asks
  // for it.
  widget->setEnabled(control.Enabled());
  widget->setVisible(control.Visible());
  if (focus) widget->setFocus();
}

[[noreturn]] void Missing(const TControl& control, const TPageForm& form) {
  // Thrown when no widget has the control's name, or when no binder fits the pair, e.g. "Can not
  // find 'edtName' in 'Main'".
  throw Error("Can not find '" + control.Name() + "' in '" + form.Name() + "'");
}

void BindLabel(QLabel* label, TLabelControl& control) {
  // Labels only show text; nothing flows back to the control.
  control.Shown = [label, &control](bool focus) {
    label->setText(ToQ(control.Caption()));
    Follow(label, control, focus);
  };
}

void BindEdit(QWidget* widget, TEditControl& control) {
  // A plain text edit gets no signal connection, so its text only flows from the control to the
  // widget.
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
    control.Shown = [memo, &control](bool focus) {
      memo->setPlainText(ToQ(control.Text()));
      Follow(memo, control, focus);
    };
    return;
  }
  // BindControls calls this only for a QLineEdit or a QPlainTextEdit, so after the memo case the
  // cast cannot be null.
  auto* edit = qobject_cast<QLineEdit*>(widget);
  control.Shown = [edit, &control](bool focus) {
    // The blocker keeps signals fired by this refresh from reaching connections on the edit.
    const QSignalBlocker blocker(edit);
    edit->setText(ToQ(control.Text()));
    Follow(edit, control, focus);
  };
  // The text is written back on editingFinished, that is on Enter or loss of focus, not on every
  // keystroke.
  QObject::connect(edit, &QLineEdit::editingFinished, edit,
                   Guarded([edit, &control] { control.SetText(FromQ(edit->text())); }));
}

void BindCheck(QCheckBox* box, TCheckControl& control) {
  control.Shown = [box, &control](bool focus) {
    const QSignalBlocker blocker(box);
    box->setChecked(control.Checked());
    Follow(box, control, focus);
  };
  // clicked is emitted only by user action and not by setChecked, so the refresh in Shown never
  // calls SetChecked.
  QObject::connect(box, &QCheckBox::clicked, box,
                   Guarded([&control](bool checked) { control.SetChecked(checked); }));
}

void BindButton(QAbstractButton* button, TButtonControl& control) {
  control.Shown = [button, &control](bool focus) { Follow(button, control, focus); };
  QObject::connect(button, &QAbstractButton::clicked, button,
                   Guarded([&control] { control.Click(); }));
}

// Refills the drop-down only when its items changed, so an open list and its selection stay.
void ShowItems(QComboBox* box, const std::vector<std::string>& items) {
  // Whole lists are compared. Three identical items leave the box alone, while any difference
  // clears it and adds all items, which also resets the current index that Shown sets next.
  const QStringList wanted = ToQList(items);
  QStringList shown;
  for (int i = 0; i < box->count(); ++i)
    shown << box->itemText(i);
  if (shown == wanted) return;
  box->clear();
  box->addItems(wanted);
}

void BindCombo(QComboBox* box, TComboControl& control) {
  control.Shown = [box, &control](bool focus) {
    const QSignalBlocker blocker(box);
    // The order matters: editability first, then the items, then the index. For an editable box
    // the control's text then overrides the selected item's text.
    box->setEditable(control.Editable());
    ShowItems(box, control.Items());
    box->setCurrentIndex(control.ItemIndex());
    if (control.Editable()) box->setEditText(ToQ(control.Text()));
    Follow(box, control, focus);
  };
  QObject::connect(box, &QComboBox::activated, box,
                   Guarded([&control](int index) { control.SetItemIndex(index); }));
  // lineEdit() exists only for an editable combo, so editability is forced on before connecting to
  // it. This is decided once, when the binding is made.
  if (box->isEditable() || control.Editable()) {
    box->setEditable(true);
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box,
                     Guarded([box, &control] { control.SetText(FromQ(box->currentText())); }));
  }
}

void BindPath(TPathComboEdit* widget, TPathComboControl& control) {
  QComboBox* box = widget->Combo();
  control.Shown = [widget, box, &control](bool focus) {
    const QSignalBlocker blocker(box);
    // Without DirectInput the path cannot be typed, but it can still be picked from the list or
    // browsed.
    box->lineEdit()->setReadOnly(!control.DirectInput);
    ShowItems(box, control.Items());
    box->setEditText(ToQ(control.Text()));
    // Follow works on the wrapper, so a focus request is passed on to the combo inside it.
    Follow(widget, control, focus);
    if (focus) box->setFocus();
  };
  // A path counts once it is complete: chosen, browsed, or typed and left.
  QObject::connect(box, &QComboBox::activated, box, Guarded([box, &control](int index) {
                     control.SetText(FromQ(box->itemText(index)));
                   }));
  QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box,
                   Guarded([box, &control] { control.SetText(FromQ(box->currentText())); }));
  QObject::connect(widget->Browse(), &QToolButton::clicked, widget, Guarded([widget, &control] {
                     QString chosen;
                     // Folder choice takes precedence over ForSaving. Each dialog starts at the
                     // control's current path, and a cancelled dialog returns an empty string,
                     // which changes nothing.
                     if (control.ChoosesFolder) {
                       chosen = QFileDialog::getExistingDirectory(widget, QString(),
                                                                  ToQ(control.Text()));
                     } else if (control.ForSaving) {
                       chosen = QFileDialog::getSaveFileName(widget, QString(), ToQ(control.Text()),
                                                             QtFileFilter(control.Filter));
                     } else {
                       chosen = QFileDialog::getOpenFileName(widget, QString(), ToQ(control.Text()),
                                                             QtFileFilter(control.Filter));
                     }
                     if (!chosen.isEmpty()) control.SetText(FromQ(chosen));
                   }));
}

void BindHint(TBalloonHint* hint, THintControl& control) {
  control.Shown = [hint, &control](bool) {
    // The anchor is looked up by name under the hint's parent on every call. Without a parent or a
    // match nothing happens, and Follow is never applied to the hint itself.
    QWidget* anchor = hint->parentWidget() != nullptr
                          ? hint->parentWidget()->findChild<QWidget*>(hint->AnchorName())
                          : nullptr;
    if (anchor == nullptr) return;
    if (control.Showing()) {
      // The tip appears at the anchor's bottom centre: a 100×20 anchor gives point (50, 20),
      // mapped to screen coordinates. It stays up for DurationMs.
      QToolTip::showText(anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height())),
                         ToQ(control.Text()), anchor, QRect(), control.DurationMs());
    } else {
      QToolTip::hideText();
    }
  };
}

void BindGrid(QTableWidget* table, TGridControl& control) {
  // The grid is display-only, and its titles are ordinary cells, so Qt's own headers are hidden.
  table->horizontalHeader()->setVisible(false);
  table->verticalHeader()->setVisible(false);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  control.Shown = [table, &control](bool focus) {
    // Every call rebuilds the whole table, and clear() deletes the old items.
    table->clear();
    table->setRowCount(static_cast<int>(control.RowCount()));
    table->setColumnCount(static_cast<int>(control.ColCount()));
    for (std::size_t row = 0; row < control.RowCount(); ++row) {
      for (std::size_t column = 0; column < control.ColCount(); ++column) {
        auto* item = new QTableWidgetItem(ToQ(control.Cell(row, column)));
        // Row 0 and column 0 are titles.
        if (row == 0 || column == 0) item->setBackground(table->palette().button());
        table->setItem(static_cast<int>(row), static_cast<int>(column), item);
      }
    }
    for (std::size_t column = 0; column < control.ColWidths().size(); ++column) {
      const int width = control.ColWidths()[column];
      // 12 pixels are added to each given width, so 80 becomes 92. A width of 0 or less keeps the
      // current width, but hiding still applies; columns beyond ColWidths are neither resized nor
      // hidden.
      if (width > 0) table->setColumnWidth(static_cast<int>(column), width + 12);
      table->setColumnHidden(static_cast<int>(column), !control.ColVisible(column));
    }
    Follow(table, control, focus);
  };
}

// The editors of the list and combo-box columns of an editable grid: a combo box offering the
// column's items, editable for a combo-box column.
class TColumnItemsDelegate : public QStyledItemDelegate {
 public:
  TColumnItemsDelegate(TEditGridControl& control, QObject* parent)
      : QStyledItemDelegate(parent), control_(control) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // at() throws for a column beyond Columns().
    const TGridColumn& column = control_.Columns().at(static_cast<std::size_t>(index.column()));
    if (column.Kind != TColumnKind::List && column.Kind != TColumnKind::Combo) {
      return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto* box = new QComboBox(parent);
    box->setEditable(column.Kind == TColumnKind::Combo);
    // A list column gets an empty first entry so the cell can be cleared; a combo column is
    // editable and also accepts free text. The base delegate stores the box's currentText,
    // QComboBox's user property, into the item.
    if (column.Kind == TColumnKind::List) box->addItem(QString());
    box->addItems(ToQList(column.Items));
    return box;
  }

 private:
  TEditGridControl& control_;
};

void ShowEditGridCell(QTableWidget* table, const TEditGridControl& control, int row, int column) {
  const TGridColumn& kind = control.Columns()[static_cast<std::size_t>(column)];
  QTableWidgetItem* item = table->item(row, column);
  // An item is created with flags only once. Check cells are checkable but not editable, ReadOnly
  // cells are neither, and every other kind is editable.
  if (item == nullptr) {
    item = new QTableWidgetItem;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (kind.Kind == TColumnKind::Check) flags |= Qt::ItemIsUserCheckable;
    if (kind.Kind != TColumnKind::Check && kind.Kind != TColumnKind::ReadOnly) {
      flags |= Qt::ItemIsEditable;
    }
    item->setFlags(flags);
    table->setItem(row, column, item);
  }
  const std::string& cell =
      control.Cell(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
  if (kind.Kind == TColumnKind::Check) {
    // Any non-empty text counts as checked, so "0" shows a check as well as "1".
    item->setCheckState(cell.empty() ? Qt::Unchecked : Qt::Checked);
  } else {
    item->setText(ToQ(cell));
  }
}

void BindEditGrid(QTableWidget* table, TEditGridControl& control) {
  table->verticalHeader()->setVisible(false);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // The delegate has the table as parent and is deleted with it.
  table->setItemDelegate(new TColumnItemsDelegate(control, table));
  control.Shown = [table, &control](bool focus) {
    // Without the blocker, the setText and setCheckState calls below would fire itemChanged and
    // write every cell back through EditCell.
    const QSignalBlocker blocker(table);
    const auto& columns = control.Columns();
    const int column_count = static_cast<int>(columns.size());
    const int row_count = static_cast<int>(control.RowCount());
    // Cells are updated in place: a change may come from inside the table's own signal.
    if (table->columnCount() != column_count || table->rowCount() != row_count) {
      table->clear();
      table->setColumnCount(column_count);
      table->setRowCount(row_count);
    }
    QStringList headings;
    for (int column = 0; column < column_count; ++column) {
      const TGridColumn& each = columns[static_cast<std::size_t>(column)];
      headings << ToQ(each.Heading);
      table->setColumnHidden(column, !each.Visible);
      if (each.Width > 0) table->setColumnWidth(column, each.Width);
    }
    table->setHorizontalHeaderLabels(headings);
    for (int row = 0; row < row_count; ++row) {
      for (int column = 0; column < column_count; ++column)
        ShowEditGridCell(table, control, row, column);
    }
    // A negative or out-of-range SelectedRow leaves the selection as it is.
    if (control.SelectedRow() >= 0 && control.SelectedRow() < row_count) {
      table->selectRow(control.SelectedRow());
      table->scrollToItem(table->item(control.SelectedRow(), 0));
    }
    Follow(table, control, focus);
  };
  QObject::connect(
      table, &QTableWidget::itemChanged, table, Guarded([&control](QTableWidgetItem* item) {
        const auto row = static_cast<std::size_t>(item->row());
        const auto column = static_cast<std::size_t>(item->column());
        // A check cell is stored as "1" or "", which matches what ShowEditGridCell reads back.
        const bool check = control.Columns()[column].Kind == TColumnKind::Check;
        control.EditCell(
            row, column,
            check ? (item->checkState() == Qt::Checked ? "1" : "") : FromQ(item->text()));
      }));
}

void BindSpin(QSpinBox* box, TSpinControl& control) {
  // With a range of 0 to INT_MAX, any non-negative value is shown as is; Qt would clamp a negative
  // value to 0.
  box->setRange(0, std::numeric_limits<int>::max());
  control.Shown = [box, &control](bool focus) {
    const QSignalBlocker blocker(box);
    box->setValue(control.Value());
    Follow(box, control, focus);
  };
  QObject::connect(box, &QSpinBox::valueChanged, box,
                   Guarded([&control](int value) { control.SetValue(value); }));
}

void BindProgress(QProgressBar* bar, TProgressControl& control) {
  control.Shown = [bar, &control](bool focus) {
    // A maximum of at least 1 avoids Qt's busy indicator, which a 0–0 range shows. The position is
    // clamped, so Position 150 with Max 100 shows 100.
    bar->setMaximum(std::max(control.Max(), 1));
    bar->setValue(std::min(control.Position(), bar->maximum()));
    Follow(bar, control, focus);
  };
}

void BindMemo(QPlainTextEdit* memo, TMemoControl& control) {
  memo->setReadOnly(true);
  // The count sits behind a shared_ptr so that it survives across calls of the copied lambda.
  auto shown_lines = std::make_shared<std::size_t>(0);
  control.Shown = [memo, &control, shown_lines](bool focus) {
    const auto& lines = control.Lines();
    if (lines.size() < *shown_lines) {
      memo->clear();
      *shown_lines = 0;
    }
    for (; *shown_lines < lines.size(); ++*shown_lines)
      memo->appendPlainText(ToQ(lines[*shown_lines]));
    Follow(memo, control, focus);
  };
}

// Binds when the widget and the control are of the kinds `bind` takes.
template <class Widget, class Control, class Bind>
bool TryBind(QWidget* widget, TControl& control, Bind bind) {
  // Both casts must succeed. A widget of the right type with a control of another type falls
  // through to the next binder.
  auto* typed_widget = dynamic_cast<Widget*>(widget);
  auto* typed_control = dynamic_cast<Control*>(&control);
  if (typed_widget == nullptr || typed_control == nullptr) return false;
  bind(typed_widget, *typed_control);
  return true;
}

}  // namespace

TPathComboEdit::TPathComboEdit(QWidget* parent)
    : QWidget(parent), combo_(new QComboBox(this)), browse_(new QToolButton(this)) {
  combo_->setEditable(true);
  // NoInsert keeps typed paths out of the item list, and the zero margins let the pair line up
  // like a plain combo.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  browse_->setText(QStringLiteral("..."));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(combo_, 1);
  layout->addWidget(browse_);
}

TBalloonHint::TBalloonHint(const QString& anchor_name, QWidget* parent)
    : QWidget(parent), anchor_name_(anchor_name) {
  // The hint has no visible extent; it only carries the name of the widget the tooltip is anchored
  // to.
  setFixedSize(0, 0);
}

void BindControls(QWidget& page, TPageForm& form) {
  for (const auto& owned : form.Controls()) {
    TControl& control = *owned;
    auto* widget = page.findChild<QWidget*>(ToQ(control.Name()));
    if (widget == nullptr) Missing(control, form);
    const bool is_text_edit = qobject_cast<QLineEdit*>(widget) != nullptr ||
                              qobject_cast<QPlainTextEdit*>(widget) != nullptr;
    // The first binder that fits wins, so the order matters. QCheckBox comes before
    // QAbstractButton, and TGridControl is tried before TEditGridControl on a QTableWidget. The
    // QWidget edit binder would accept any widget, so is_text_edit restricts it to text edits.
    const bool bound =
        TryBind<QLabel, TLabelControl>(widget, control, BindLabel) ||
        (is_text_edit && TryBind<QWidget, TEditControl>(widget, control, BindEdit)) ||
        TryBind<QCheckBox, TCheckControl>(widget, control, BindCheck) ||
        TryBind<QAbstractButton, TButtonControl>(widget, control, BindButton) ||
        TryBind<QComboBox, TComboControl>(widget, control, BindCombo) ||
        TryBind<TPathComboEdit, TPathComboControl>(widget, control, BindPath) ||
        TryBind<TBalloonHint, THintControl>(widget, control, BindHint) ||
        TryBind<QTableWidget, TGridControl>(widget, control, BindGrid) ||
        TryBind<QTableWidget, TEditGridControl>(widget, control, BindEditGrid) ||
        TryBind<QSpinBox, TSpinControl>(widget, control, BindSpin) ||
        TryBind<QProgressBar, TProgressControl>(widget, control, BindProgress) ||
        TryBind<QPlainTextEdit, TMemoControl>(widget, control, BindMemo);
    // The exception stops the loop, so later controls in the form stay unbound.
    if (!bound) Missing(control, form);
    control.Shown(false);  // the widget starts as the control is
  }
}

}  // namespace vellutab::ui
