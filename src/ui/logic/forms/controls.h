#pragma once

// The state of a window's controls without the widgets: what a control shows and which handler
// its user event runs. Pages of the wizards are made of these; the windows bind a widget to each
// control of the same name, and tests drive the controls directly.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vellutab {

// A handler of a user event (a change, a click); empty when the event is switched off.
using TNotifyEvent = std::function<void()>;

class TControl {
 public:
  explicit TControl(std::string name) : name_(std::move(name)) {}
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl() = default;

  const std::string& Name() const { return name_; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Asks the window to put the keyboard focus here.
  void SetFocus();

  // The events a view can switch off and on by name ("OnChange", "OnClick", "OnEditChange");
  // nullptr for a name the control does not have.
  virtual TNotifyEvent* Event(const std::string& event_name);

  // Told of every change of what the control shows, so a bound widget can follow; `focus` when
  // the change is a focus request.
  std::function<void(bool focus)> Shown;

 protected:
  void Show() const {
    if (Shown) Shown(false);
  }
  static void Fire(const TNotifyEvent& event) {
    if (event) event();
  }

 private:
  std::string name_;
  bool enabled_ = true;
  bool visible_ = true;
};

// A label.
class TLabelControl : public TControl {
 public:
  using TControl::TControl;
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

 private:
  std::string caption_;
};

// A line edit; typing changes the text and fires OnChange.
class TEditControl : public TControl {
 public:
  using TControl::TControl;
  const std::string& Text() const { return text_; }
  // Sets the text as the program does; fires OnChange when it differs.
  void SetText(std::string text);
  TNotifyEvent* Event(const std::string& event_name) override;

  TNotifyEvent OnChange;

 private:
  std::string text_;
};

class TCheckControl : public TControl {
 public:
  using TControl::TControl;
  bool Checked() const { return checked_; }
  // Sets the box; fires OnClick when the state changes, as ticking it by hand does.
  void SetChecked(bool checked);
  TNotifyEvent* Event(const std::string& event_name) override;

  TNotifyEvent OnClick;

 private:
  bool checked_ = false;
};

class TButtonControl : public TControl {
 public:
  using TControl::TControl;
  void Click();
  TNotifyEvent* Event(const std::string& event_name) override;

  TNotifyEvent OnClick;
};

// A drop-down list or an editable combo box: items, the selected index (-1 for none) and the
// text. Selecting by index sets the text; in an editable box the text may be any.
class TComboControl : public TControl {
 public:
  using TControl::TControl;
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  void Clear();
  int ItemIndex() const { return item_index_; }
  // Selects an item (-1: none, text emptied); fires OnChange when the selection changed.
  void SetItemIndex(int index);
  const std::string& Text() const { return text_; }
  // The text of an editable box; selects the item of that text when there is one. Fires
  // OnChange when the text changed.
  void SetText(std::string text);
  int IndexOf(const std::string& text) const;
  bool Editable() const { return editable_; }
  void SetEditable(bool editable) { editable_ = editable; }
  TNotifyEvent* Event(const std::string& event_name) override;

  TNotifyEvent OnChange;

 private:
  std::vector<std::string> items_;
  int item_index_ = -1;
  std::string text_;
  bool editable_ = false;
};

// A path edit with a drop-down of recent paths kept in the user's settings store under RegKey.
// A text set by the user or the program is added to that list when it differs from the last one,
// then OnEditChange fires.
class TPathComboControl : public TControl {
 public:
  using TControl::TControl;
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  const std::string& RegKey() const { return reg_key_; }
  // Fills the drop-down from the list kept under `key`.
  void SetRegKey(std::string key);
  const std::vector<std::string>& Items() const { return items_; }
  TNotifyEvent* Event(const std::string& event_name) override;

  // For the file dialog of the browse button.
  std::string Filter;
  std::string DefaultExt;
  bool ChoosesFolder = false;
  bool ForSaving = false;   // the dialog names a file to write, which may not exist yet
  bool DirectInput = true;  // false: only the dialog sets the path
  TNotifyEvent OnEditChange;

 private:
  std::string text_;
  std::string reg_key_;
  std::vector<std::string> items_;
};

// A balloon hint over another control, shown for a while.
class THintControl : public TControl {
 public:
  using TControl::TControl;
  const std::string& Text() const { return text_; }
  int DurationMs() const { return duration_ms_; }
  bool Showing() const { return showing_; }
  void ShowHint(std::string text, int duration_ms);
  void HideHint();

 private:
  std::string text_;
  int duration_ms_ = 0;
  bool showing_ = false;
};

// A grid of texts; row 0 and column 0 are the fixed title row and column.
class TGridControl : public TControl {
 public:
  using TControl::TControl;
  std::size_t RowCount() const { return cells_.size(); }
  std::size_t ColCount() const { return cells_.empty() ? 0 : cells_.front().size(); }
  void SetSize(std::size_t rows, std::size_t columns);
  const std::string& Cell(std::size_t row, std::size_t column) const { return cells_[row][column]; }
  void SetCell(std::size_t row, std::size_t column, std::string text);
  const std::vector<int>& ColWidths() const { return widths_; }
  void SetColWidth(std::size_t column, int width);
  bool ColVisible(std::size_t column) const { return !hidden_.at(column); }
  void SetColVisible(std::size_t column, bool visible);
  // Tells a bound widget to redraw after a batch of cell changes.
  void Changed() const { Show(); }

 private:
  std::vector<std::vector<std::string>> cells_;
  std::vector<int> widths_;
  std::vector<bool> hidden_;
};

// A grid whose columns have kinds: a check box, a read-only text, a drop-down list of the
// column's items, an editable combo box offering the column's items, or a free text. Row 0 is not
// a title row here: rows are the data, headings belong to the columns. A check cell holds "1" or
// "" and a list cell holds one of its column's items or "".
enum class TColumnKind : std::uint8_t { Check, ReadOnly, List, Combo, Text };

struct TGridColumn {
  TGridColumn(std::string name, std::string heading, TColumnKind kind)
      : Name(std::move(name)), Heading(std::move(heading)), Kind(kind) {}

  std::string Name;
  std::string Heading;
  TColumnKind Kind = TColumnKind::Text;
  std::vector<std::string> Items;
  bool Visible = true;
  int Width = 0;  // 0: as the window lays it out
};

class TEditGridControl : public TControl {
 public:
  using TControl::TControl;
  std::vector<TGridColumn>& Columns() { return columns_; }
  const std::vector<TGridColumn>& Columns() const { return columns_; }
  std::size_t RowCount() const { return cells_.size(); }
  // Empties the grid and gives it `rows` rows of empty cells.
  void SetRowCount(std::size_t rows);
  const std::string& Cell(std::size_t row, std::size_t column) const {
    return cells_.at(row).at(column);
  }
  // Sets a cell as the program does: no event.
  void SetCell(std::size_t row, std::size_t column, std::string text);
  // Sets a cell as the user does: fires OnChange with EditedRow/EditedColumn telling which.
  void EditCell(std::size_t row, std::size_t column, std::string text);
  int EditedRow() const { return edited_row_; }
  int EditedColumn() const { return edited_column_; }
  int SelectedRow() const { return selected_row_; }
  // Selects a row and brings it into view.
  void SelectRow(int row);
  // Tells a bound widget to redraw after a batch of changes.
  void Changed() const { Show(); }
  TNotifyEvent* Event(const std::string& event_name) override;

  TNotifyEvent OnChange;

 private:
  std::vector<TGridColumn> columns_;
  std::vector<std::vector<std::string>> cells_;
  int edited_row_ = -1;
  int edited_column_ = -1;
  int selected_row_ = -1;
};

// A whole-number edit with up and down buttons; a new value fires OnChange.
class TSpinControl : public TControl {
 public:
  using TControl::TControl;
  int Value() const { return value_; }
  void SetValue(int value);
  TNotifyEvent* Event(const std::string& event_name) override;

  TNotifyEvent OnChange;

 private:
  int value_ = 0;
};

class TProgressControl : public TControl {
 public:
  using TControl::TControl;
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMax(int max);
  void SetPosition(int position);
  // Whether the bar reached its end.
  bool Full() const { return max_ > 0 && position_ >= max_; }

 private:
  int max_ = 100;
  int position_ = 0;
};

// A read-only list of lines; added lines are shown at the end.
class TMemoControl : public TControl {
 public:
  using TControl::TControl;
  const std::vector<std::string>& Lines() const { return lines_; }
  void AddLine(std::string line);
  void Clear();

 private:
  std::vector<std::string> lines_;
};

}  // namespace vellutab
