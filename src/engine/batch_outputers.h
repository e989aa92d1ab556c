#pragma once

#include <string>

#include "engine/progress_monitor.h"

namespace vellutab {

// Follows the items of an N To 1 run.
class TBatchOutputer {
 public:
  TBatchOutputer() = default;
  TBatchOutputer(const TBatchOutputer&) = delete;
  TBatchOutputer& operator=(const TBatchOutputer&) = delete;
  virtual ~TBatchOutputer() = default;

  virtual void BeginItem(const std::string& source_name) = 0;
  virtual void ItemStatus(const std::string& status) = 0;
  virtual void ItemRows(int count) = 0;
  virtual void ItemDest(const std::string& dest_name) = 0;
  virtual void Start() = 0;
  virtual void SetItemCount(int count) = 0;
  virtual void Finish(int total_records) = 0;
  virtual void Message(const std::string& text) = 0;
};

// Moves a second progress bar over the items; failed items do not advance it.
class TProgressBatchOutputer : public TBatchOutputer {
 public:
  // The controls are not owned.
  void AttachControls(TProgressControls* controls, const std::string& unit_text);

  void BeginItem(const std::string& source_name) override;
  void ItemStatus(const std::string& status) override;
  void ItemRows(int count) override;
  void ItemDest(const std::string& dest_name) override;
  void Start() override;
  void SetItemCount(int count) override;
  void Finish(int total_records) override;
  void Message(const std::string& text) override;

  TGUIProgressMonitor Monitor;
  std::string CurrentSource;
  std::string CurrentDest;
  int DoneCount = 0;
  int CurrentRows = 0;
  int ItemTotal = 0;

 private:
  void Update();
};

// The run window's grid of items, one row per workbook.
class TItemGrid {
 public:
  virtual ~TItemGrid() = default;
  virtual int RowCount() const = 0;
  virtual std::string SourceCell(int row) const = 0;
  virtual void SetStatusCell(int row, const std::string& status) = 0;
  virtual void SetRowsCell(int row, const std::string& rows) = 0;
  // Shows the destination name; a list column adds a missing name to its items.
  virtual void SetDestCell(int row, const std::string& dest_name) = 0;
  virtual bool HasDestColumn() const = 0;
};

// Fills the status, rows and destination cells of the item grid.
class TGridBatchOutputer : public TBatchOutputer {
 public:
  // The grid is not owned.
  void AttachGrid(TItemGrid* grid) { grid_ = grid; }

  void BeginItem(const std::string& source_name) override;
  void ItemStatus(const std::string& status) override;
  void ItemRows(int count) override;
  void ItemDest(const std::string& dest_name) override;
  void Start() override;
  void SetItemCount(int) override {}
  void Finish(int) override {}
  void Message(const std::string&) override {}

  int CurrentRow = 0;

 private:
  TItemGrid* grid_ = nullptr;
};

// Colour of a status cell in the item grid.
enum class TStatusColor : std::uint8_t { Red, Purple, Green, Olive };
TStatusColor StatusColor(const std::string& status);

}  // namespace vellutab
