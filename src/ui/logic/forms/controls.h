#pragma once

// The state of a window's controls without the widgets: what a control shows and which handler
// its user event runs. Pages of the wizards are made of these; the windows bind a widget to each
// control of the same name, and tests drive the controls directly.

#include <cstddef>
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
  TNotifyEvent OnEditChange;

 private:
  std::string text_;
  std::string reg_key_;
  std::vector<std::string> items_;
};

// A progress bar: a position between 0 and Max.
class TProgressBarControl : public TControl {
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
  // Tells a bound widget to redraw after a batch of cell changes.
  void Changed() const { Show(); }

 private:
  std::vector<std::vector<std::string>> cells_;
  std::vector<int> widths_;
};

}  // namespace vellutab
