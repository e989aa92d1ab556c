/*
 * Two outputers report the items of a batch run. The progress outputer turns item events into a
 * count of finished items for a progress monitor. The grid outputer writes the status, row count
 * and destination into the grid row of the current item. Start comes first, then BeginItem for
 * each item before that item's status, rows and destination events, since both outputers keep the
 * current item between calls.
 */
#include "engine/batch_outputers.h"

#include "platform/clock.h"
#include "platform/text.h"

namespace vellutab {

void TProgressBatchOutputer::AttachControls(TProgressControls* controls,
                                            const std::string& unit_text) {
  Monitor.AttachControls(controls);
  Monitor.UnitText = unit_text;
  // Each finished item moves the bar by one step.
  Monitor.SetStep(1);
}

void TProgressBatchOutputer::Start() {
  Monitor.Reset();
  Monitor.StartTick = TickMs();
  CurrentSource.clear();
  CurrentDest.clear();
  DoneCount = 0;
  CurrentRows = 0;
}

void TProgressBatchOutputer::SetItemCount(int count) {
  Monitor.SetMax(count);
  ItemTotal = count;
}

void TProgressBatchOutputer::BeginItem(const std::string& source_name) {
  CurrentSource = source_name;
  CurrentDest.clear();
  CurrentRows = 0;
}

void TProgressBatchOutputer::ItemStatus(const std::string& status) {
  // Any status but "Failed" counts as done, so "Partly" also moves the bar.
  if (status != "Failed") ++DoneCount;
  Update();
}

void TProgressBatchOutputer::ItemRows(int count) {
  CurrentRows = count;
  Update();
}

void TProgressBatchOutputer::ItemDest(const std::string& dest_name) {
  CurrentDest = dest_name;
  Update();
}

void TProgressBatchOutputer::Update() {
  // The bar moves only once the current item has both a source and a destination. BeginItem clears
  // the destination, so an item's events before ItemDest do not move the bar.
  if (!CurrentSource.empty() && !CurrentDest.empty()) Monitor.Progress(DoneCount);
}

void TProgressBatchOutputer::Finish(int total_records) {
  Monitor.AppendStatus("Total Records: " + std::to_string(total_records));
}

void TProgressBatchOutputer::Message(const std::string& text) {
  Monitor.SetMessage(text);
}

void TGridBatchOutputer::Start() {
  if (grid_ == nullptr) return;
  // Clears only the status and row cells of every row; the source and destination cells stay.
  for (int row = 0; row < grid_->RowCount(); ++row) {
    grid_->SetStatusCell(row, "");
    grid_->SetRowsCell(row, "");
  }
}

void TGridBatchOutputer::BeginItem(const std::string& source_name) {
  if (grid_ == nullptr) return;
  for (int row = 0; row < grid_->RowCount(); ++row) {
    if (grid_->SourceCell(row) == source_name) {
      CurrentRow = row;
      return;
    }
  }
  // An exact match wins first, then a case-insensitive one. When neither matches, CurrentRow keeps
  // the previous item's row.
  for (int row = 0; row < grid_->RowCount(); ++row) {
    if (text::SameText(grid_->SourceCell(row), source_name)) {
      CurrentRow = row;
      return;
    }
  }
}

void TGridBatchOutputer::ItemStatus(const std::string& status) {
  if (grid_ != nullptr) grid_->SetStatusCell(CurrentRow, status);
}

void TGridBatchOutputer::ItemRows(int count) {
  if (grid_ != nullptr) grid_->SetRowsCell(CurrentRow, std::to_string(count));
}

void TGridBatchOutputer::ItemDest(const std::string& dest_name) {
  if (grid_ != nullptr && grid_->HasDestColumn()) grid_->SetDestCell(CurrentRow, dest_name);
}

TStatusColor StatusColor(const std::string& status) {
  if (status == "Failed") return TStatusColor::Red;
  if (status == "Partly") return TStatusColor::Purple;
  if (status == "Success") return TStatusColor::Green;
  // Any other status, including an empty one, is shown in olive.
  return TStatusColor::Olive;
}

}  // namespace vellutab
