/*
 * Implements the setters of the widgetless controls. Each stores the new state and then calls
 * Show, which passes false to the Shown callback so a bound widget can redraw; setters that stand
 * for a user action then Fire their handler, which does nothing when the handler is empty. The
 * edit text, check, combo text and spin value setters return early when the value is unchanged, so
 * neither Show nor the event runs. Event returns the handler field for a name, so a view can swap
 * the handler out and put it back.
 */
#include "ui/logic/forms/controls.h"

#include <algorithm>

#include "platform/settings_store.h"

namespace vellutab {

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Show();
}

void TControl::SetVisible(bool visible) {
  visible_ = visible;
  Show();
}

void TControl::SetFocus() {
  // Calls Shown directly with true; Show always passes false.
  if (Shown) Shown(true);
}

// The base control has no events a view can switch.
TNotifyEvent* TControl::Event(const std::string&) {
  return nullptr;
}

void TLabelControl::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Show();
}

void TEditControl::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Show();
  // The handler runs after the bound widget has been told of the new text.
  Fire(OnChange);
}

TNotifyEvent* TEditControl::Event(const std::string& event_name) {
  return event_name == "OnChange" ? &OnChange : nullptr;
}

void TCheckControl::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Show();
  Fire(OnClick);
}

TNotifyEvent* TCheckControl::Event(const std::string& event_name) {
  return event_name == "OnClick" ? &OnClick : nullptr;
}

void TButtonControl::Click() {
  // A disabled button ignores Click.
  if (Enabled()) Fire(OnClick);
}

TNotifyEvent* TButtonControl::Event(const std::string& event_name) {
  return event_name == "OnClick" ? &OnClick : nullptr;
}

void TComboControl::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  item_index_ = -1;
  // An editable box keeps its typed text when the items are replaced; a list box empties it, since
  // no item is selected any more.
  if (!editable_) text_.clear();
  Show();
}

void TComboControl::Clear() {
  items_.clear();
  item_index_ = -1;
  text_.clear();
  Show();
}

void TComboControl::SetItemIndex(int index) {
  // An index out of range becomes -1: with 3 items, index 5 selects nothing and empties the text.
  if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
  const bool changed = index != item_index_;
  item_index_ = index;
  text_ = index >= 0 ? items_[static_cast<std::size_t>(index)] : std::string();
  Show();
  // Setting the same index still copies the item's text again and shows it, but fires no event.
  if (changed) Fire(OnChange);
}

void TComboControl::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  // A text that matches no item leaves the index at -1.
  item_index_ = IndexOf(text_);
  Show();
  Fire(OnChange);
}

int TComboControl::IndexOf(const std::string& text) const {
  const auto found = std::find(items_.begin(), items_.end(), text);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

TNotifyEvent* TComboControl::Event(const std::string& event_name) {
  return event_name == "OnChange" ? &OnChange : nullptr;
}

void TPathComboControl::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  // The text is stored as recent only when both key and text are non-empty, and it is added to the
  // drop-down once, without duplicates.
  if (!reg_key_.empty() && !text_.empty()) {
    SettingsStore::User().AddRecent(reg_key_, text_);
    if (std::find(items_.begin(), items_.end(), text_) == items_.end()) items_.push_back(text_);
  }
  Show();
  Fire(OnEditChange);
}

void TPathComboControl::SetRegKey(std::string key) {
  reg_key_ = std::move(key);
  // Replaces the drop-down items with the list stored under the new key.
  items_ = SettingsStore::User().RecentItems(reg_key_);
  Show();
}

TNotifyEvent* TPathComboControl::Event(const std::string& event_name) {
  return event_name == "OnEditChange" ? &OnEditChange : nullptr;
}

void THintControl::ShowHint(std::string text, int duration_ms) {
  text_ = std::move(text);
  duration_ms_ = duration_ms;
  showing_ = true;
  Show();
}

void THintControl::HideHint() {
  showing_ = false;
  Show();
}

void TGridControl::SetSize(std::size_t rows, std::size_t columns) {
  // Resizing drops every cell's text, resets all widths to 0 and shows every column.
  cells_.assign(rows, std::vector<std::string>(columns));
  widths_.assign(columns, 0);
  hidden_.assign(columns, false);
  Show();
}

// No Show here; callers call Changed after a batch. `at` throws std::out_of_range for a cell
// outside the grid.
void TGridControl::SetCell(std::size_t row, std::size_t column, std::string text) {
  cells_.at(row).at(column) = std::move(text);
}

void TGridControl::SetColWidth(std::size_t column, int width) {
  widths_.at(column) = width;
}

void TGridControl::SetColVisible(std::size_t column, bool visible) {
  hidden_.at(column) = !visible;
}

void TEditGridControl::SetRowCount(std::size_t rows) {
  // New rows take the current column count, so the columns must be set before the rows.
  cells_.assign(rows, std::vector<std::string>(columns_.size()));
  selected_row_ = -1;
  Show();
}

void TEditGridControl::SetCell(std::size_t row, std::size_t column, std::string text) {
  cells_.at(row).at(column) = std::move(text);
}

void TEditGridControl::EditCell(std::size_t row, std::size_t column, std::string text) {
  // An unchanged text fires nothing and leaves EditedRow and EditedColumn at their previous
  // values.
  if (Cell(row, column) == text) return;
  SetCell(row, column, std::move(text));
  // The edited position is stored before OnChange fires, so the handler can read it.
  edited_row_ = static_cast<int>(row);
  edited_column_ = static_cast<int>(column);
  Show();
  Fire(OnChange);
}

void TEditGridControl::SelectRow(int row) {
  selected_row_ = row;
  Show();
}

TNotifyEvent* TEditGridControl::Event(const std::string& event_name) {
  return event_name == "OnChange" ? &OnChange : nullptr;
}

void TSpinControl::SetValue(int value) {
  if (value == value_) return;
  value_ = value;
  Show();
  Fire(OnChange);
}

TNotifyEvent* TSpinControl::Event(const std::string& event_name) {
  return event_name == "OnChange" ? &OnChange : nullptr;
}

void TProgressControl::SetMax(int max) {
  max_ = max;
  Show();
}

void TProgressControl::SetPosition(int position) {
  position_ = position;
  Show();
}

void TMemoControl::AddLine(std::string line) {
  lines_.push_back(std::move(line));
  Show();
}

void TMemoControl::Clear() {
  lines_.clear();
  Show();
}

}  // namespace vellutab
