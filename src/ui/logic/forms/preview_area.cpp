/*
 * Fills the summary page's preview grid with the source options' sample rows and puts the
 * destination's field list in as headings. ShowData rebuilds the grid's size and cells but carries
 * over the headings already in row 0. ShowHeadings then overwrites those headings with target
 * fields and hides unselected columns, so LoadOptions calls the two in that order. Column 0 holds
 * row numbers, and source column i sits in grid column i + 1.
 */
#include "ui/logic/forms/preview_area.h"

#include <algorithm>

#include "model/dest_options.h"
#include "model/source_options.h"

namespace vellutab {
namespace {

// Column widths grow with text length at this rate, capped at kWidestColumn: 10 characters ask for
// 80 pixels, and 30 characters ask for 240, which is cut to 200.
constexpr int kCharWidth = 8;  // pixels per character of the grid's font
constexpr int kWidestColumn = 200;
constexpr int kEmptyColumnWidth = 64;
constexpr int kNumberColumnWidth = 20;

}  // namespace

void TGridPreviewUIPackage::Bind(TPageForm& form) {
  TPartUIPackage::Bind(form);
  Grid = &form.Find<TGridControl>("grdPreview");
}

void TGridPreviewController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  source_ = &CastTo<TSourceOptions>(options, "TDataConvertModel", "TSourceOptions");
}

TGridControl& TGridPreviewController::Grid() const {
  return *CastTo<TGridPreviewUIPackage>(UIPackage(), "TUIPackage", "TGridPreviewUIPackage").Grid;
}

void TGridPreviewController::LoadOptions() {
  ShowData();
  ShowHeadings();
}

void TGridPreviewController::Reset() {
  Grid().SetSize(2, 2);
  Grid().SetColWidth(1, kEmptyColumnWidth);
}

void TGridPreviewController::Write(std::size_t row, std::size_t column, const std::string& text) {
  TGridControl& grid = Grid();
  grid.SetCell(row, column, text);
  const int wanted = std::min(kWidestColumn, kCharWidth * static_cast<int>(text.size()));
  // Widths only grow, so a shorter text never narrows a column that an earlier text widened.
  if (wanted > grid.ColWidths()[column]) grid.SetColWidth(column, wanted);
}

void TGridPreviewController::ShowData() {
  TGridControl& grid = Grid();
  // The headings are read before Reset shrinks the grid to 2 x 2, so they can be written back once
  // the grid is resized.
  std::vector<std::string> headings;
  for (std::size_t column = 1; column < grid.ColCount(); ++column)
    headings.push_back(grid.Cell(0, column));
  Reset();
  const std::size_t fields = source_->OriginColumns.size();
  if (fields == 0) {
    grid.Changed();
    return;
  }
  // One header row plus one row per sample, and a number column plus one column per origin column.
  grid.SetSize(source_->Samples.size() + 1, fields + 1);
  grid.SetColWidth(0, kNumberColumnWidth);
  for (std::size_t column = 1; column <= std::min(fields, headings.size()); ++column)
    Write(0, column, headings[column - 1]);
  for (std::size_t row = 1; row <= source_->Samples.size(); ++row) {
    grid.SetCell(row, 0, std::to_string(row));
    const std::vector<std::string>& values = source_->Samples[row - 1];
    // A short sample row leaves its last cells blank, and values beyond the origin column count
    // are not shown.
    for (std::size_t column = 1; column <= std::min(fields, values.size()); ++column)
      Write(row, column, values[column - 1]);
  }
  grid.Changed();
}

void TGridPreviewController::ShowHeadings() {
  TGridControl& grid = Grid();
  const std::size_t fields = source_->OriginColumns.size();
  // Does nothing unless ShowData has already sized the grid for the current origin columns.
  if (fields == 0 || grid.ColCount() != fields + 1) return;
  const std::vector<std::string>& targets = dest_->DestFields;
  const std::vector<int>& selected = source_->SelectedColumns;
  // When the target and origin counts match, headings pair up by position. Otherwise each column
  // takes the target at its index within SelectedColumns: with selected {0, 2} and targets {"ID",
  // "Name"} over three columns, the headings are "ID", "" and "Name". An empty target list leaves
  // the headings as ShowData wrote them.
  if (targets.size() == fields) {
    for (std::size_t column = 0; column < fields; ++column)
      Write(0, column + 1, targets[column]);
  } else if (!targets.empty()) {
    for (std::size_t column = 0; column < fields; ++column) {
      const auto found = std::find(selected.begin(), selected.end(), static_cast<int>(column));
      const auto position = static_cast<std::size_t>(found - selected.begin());
      Write(0, column + 1,
            found != selected.end() && position < targets.size() ? targets[position] : "");
    }
  }
  for (std::size_t column = 0; column < fields; ++column) {
    // An empty selection shows every column; in the example above, grid column 2 is hidden.
    const bool shown = selected.empty() || std::find(selected.begin(), selected.end(),
                                                     static_cast<int>(column)) != selected.end();
    grid.SetColVisible(column + 1, shown);
  }
  grid.Changed();
}

}  // namespace vellutab
