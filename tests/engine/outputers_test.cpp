/*
 * Tests the progress outputers against a fake set of controls and a fake grid, both of which only
 * record what they are told. The GUI monitor is given its controls, a start tick, SetMax and
 * SetStep before Progress is called. The convert outputer reads a TConvertStatus and updates the
 * controls when that status finishes. The batch outputers find grid rows by source name and count
 * finished items.
 */
#include "engine/outputers.h"

#include <gtest/gtest.h>

#include "engine/batch_outputers.h"
#include "engine/convert_status.h"
#include "platform/clock.h"

namespace vellutab {
namespace {

// Keeps the last value given to each control and counts status writes, so a test can tell how
// often the monitor refreshed.
class FakeControls : public TProgressControls {
 public:
  int BarMax() const override { return bar_max; }
  void SetBarMax(int max) override { bar_max = max; }
  void SetBarPosition(int position) override { bar_position = position; }
  std::string StatusText() const override { return status; }
  void SetStatusText(const std::string& text) override {
    status = text;
    ++status_updates;
  }
  void SetPercentText(const std::string& text) override { percent = text; }
  void SetMessageText(const std::string& text) override { message = text; }

  int bar_max = 0;
  int bar_position = 0;
  int status_updates = 0;
  std::string status;
  std::string percent;
  std::string message;
};

TEST(ProgressMonitor, StepRule) {
  struct Case {
    int total;
    int step;
  };
  // 250 records give a step of 3, 10000 and 20000 both give 100, and 100 or fewer records give 1,
  // as does the unknown total -1.
  const Case cases[] = {{50, 1}, {99, 1}, {100, 1}, {250, 3}, {10000, 100}, {20000, 100}, {-1, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(ProgressStep(c.total), c.step) << c.total;
}

TEST(ProgressMonitor, UpdatesOnStepMultiplesAndShowsUnknownTotals) {
  FakeControls controls;
  TGUIProgressMonitor monitor;
  monitor.AttachControls(&controls);
  monitor.StartTick = TickMs();
  monitor.SetMax(250);
  monitor.SetStep(ProgressStep(250));
  // SetMax and SetStep may already write the status, so the count restarts here and covers only
  // the Progress calls.
  controls.status_updates = 0;
  for (int n = 1; n <= 9; ++n)
    monitor.Progress(n);
  EXPECT_EQ(controls.status_updates, 3);  // records 3, 6 and 9
  // After record 9 of 250 the share is 3.6 percent, which is shown rounded as 4 %.
  EXPECT_EQ(controls.percent, "4 %");
  EXPECT_EQ(controls.status.rfind("9 records / 250 records    Elapsed: 00:00:00    Remaining: ", 0),
            0U);

  // A maximum of 0 means the total is unknown: the status shows the position as a lower bound and
  // the percent text is left alone.
  monitor.SetMax(0);
  monitor.SetStep(1);
  monitor.Progress(7);
  EXPECT_EQ(controls.status.rfind("7 records / > 7 records", 0), 0U);
  EXPECT_EQ(controls.percent, "4 %");  // left as it was
}

TEST(ConvertOutputer, InteractiveEndLineAndMessage) {
  FakeControls controls;
  TProgressConvertOutputer outputer;
  outputer.AttachControls(&controls, nullptr);
  TConvertStatus status;
  outputer.SetStatus(&status);
  outputer.Attach();
  status.TotalRows = 1000;
  status.Start();
  status.ConvertedRows = 997;
  status.ErrorCount = 3;
  status.LastError = "x";
  status.SourceText = "From File: b.xls";
  status.TargetText = "To Table: T";
  // Finish writes the end line: rows converted, elapsed time, source and target texts, and,
  // because ErrorCount is 3, the count of rows that could not convert, together with the error
  // message.
  status.Finish();
  EXPECT_EQ(controls.status,
            "997 records,    Elapsed: 00:00:00.    From File: b.xls,    To Table: T.    "
            "3 rows can not convert.");
  EXPECT_EQ(controls.message, "Error, please see log.    ");
}

// Records what the grid is told.
class FakeGrid : public TItemGrid {
 public:
  int RowCount() const override { return static_cast<int>(sources.size()); }
  std::string SourceCell(int row) const override { return sources[static_cast<std::size_t>(row)]; }
  void SetStatusCell(int row, const std::string& s) override { status[row] = s; }
  void SetRowsCell(int row, const std::string& r) override { rows[row] = r; }
  void SetDestCell(int row, const std::string& d) override { dest[row] = d; }
  bool HasDestColumn() const override { return true; }

  std::vector<std::string> sources = {"a.xls", "B.xls"};
  std::map<int, std::string> status, rows, dest;
};

TEST(BatchOutputers, GridRowsAreFoundExactlyThenIgnoringCaseAndFailuresDoNotAdvance) {
  FakeGrid grid;
  TGridBatchOutputer outputer;
  outputer.AttachGrid(&grid);
  // No row holds "b.xls" exactly, so the match on "B.xls" in row 1 comes from the case-insensitive
  // search.
  outputer.BeginItem("b.xls");
  outputer.ItemStatus("Partly");
  outputer.ItemRows(5);
  outputer.ItemDest("T");
  EXPECT_EQ(grid.status[1], "Partly");
  EXPECT_EQ(grid.rows[1], "5");
  EXPECT_EQ(grid.dest[1], "T");
  EXPECT_EQ(StatusColor("Failed"), TStatusColor::Red);
  EXPECT_EQ(StatusColor("Queued"), TStatusColor::Olive);

  FakeControls controls;
  TProgressBatchOutputer progress;
  progress.AttachControls(&controls, "files");
  progress.Start();
  progress.SetItemCount(3);
  for (const char* status : {"Success", "Failed", "Partly"}) {
    progress.BeginItem("x");
    progress.ItemStatus(status);
    progress.ItemDest("T");
  }
  // The Failed item is not counted as done, so only two of the three items advance the count and
  // the bar.
  EXPECT_EQ(progress.DoneCount, 2);
  EXPECT_EQ(controls.bar_position, 2);
}

}  // namespace
}  // namespace vellutab
