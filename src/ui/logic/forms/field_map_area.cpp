/*
 * Implements the field-mapping grid. It has one row per source column, holding whether the column
 * is included, the table field that receives it, a date or number format, and a NULLIF text. The
 * controller rebuilds the rows from the source's origin columns and fills the table-field and
 * format drop-downs from the destination table through the dictionary. It then maps rows
 * automatically by name, by name with separators replaced, or by position. Saving writes the
 * included rows' column indices and destination fields in the same order, and loading pairs
 * included rows with the stored fields in that order.
 */
#include "ui/logic/forms/field_map_area.h"

#include <algorithm>

#include "database/destination/table_dest_options.h"
#include "database/dictionary.h"
#include "log/log.h"
#include "model/source_options.h"
#include "platform/text.h"
#include "ui/logic/forms/user_messages.h"
#include "valueparse/date_format_matcher.h"

namespace vellutab {
namespace {

// An included row's Include cell holds "1"; an excluded row's cell is empty.
constexpr const char* kTicked = "1";
// New and reset rows get this text in their NULLIF cell.
constexpr const char* kNullText = "NULL";
constexpr int kCharWidth = 8;  // pixels per character of the grid's font
constexpr int kWidestColumn = 160;

// The index of `name` in `items`, letter case ignored; -1 when absent.
int FindField(const std::vector<std::string>& items, const std::string& name) {
  // Letter case is ignored, so "ID" matches "id".
  const auto found = std::find_if(items.begin(), items.end(), [&name](const std::string& item) {
    return text::SameText(item, name);
  });
  return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

// For example, "Sheet1.Amount" becomes "Sheet1_Amount".
std::string Underscored(std::string name) {
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '.' || c == ':' || c == '\\'; }, '_');
  return name;
}

}  // namespace

void TFieldMapUIPackage::Bind(TPageForm& form) {
  TPartUIPackage::Bind(form);
  Grid = &form.Find<TEditGridControl>("grdFields");
  SelectAll = &form.Find<TButtonControl>("btnSelectAll");
  SelectNone = &form.Find<TButtonControl>("btnSelectNone");
  // The check box is optional. Without it, mapping is always on.
  MapColumns = form.FindOptional<TCheckControl>("cbMapColumns");
}

// --- view ---------------------------------------------------------------------------------------

std::string TTableFieldMapView::TargetField(std::size_t row) const {
  return package_.Grid->Cell(row, kColFieldName);
}

void TTableFieldMapView::SetTargetField(std::size_t row, const std::string& name) {
  // Only a name in the field drop-down is written; any other name leaves the cell blank.
  const auto& items = package_.Grid->Columns()[kColFieldName].Items;
  const bool listed = std::find(items.begin(), items.end(), name) != items.end();
  package_.Grid->SetCell(row, kColFieldName, listed ? name : std::string());
}

bool TTableFieldMapView::Included(std::size_t row) const {
  return package_.Grid->Cell(row, kColInclude) == kTicked;
}

bool TTableFieldMapView::MappingOn() const {
  return package_.MapColumns == nullptr || package_.MapColumns->Checked();
}

bool TTableFieldMapView::CheckView() {
  // With mapping off, the grid is hidden and nothing is checked.
  if (!MappingOn()) return true;
  TEditGridControl& grid = *package_.Grid;
  std::vector<std::size_t> included;
  for (std::size_t row = 0; row < grid.RowCount(); ++row) {
    if (Included(row)) included.push_back(row);
  }
  if (included.empty()) {
    ShowMessage("please select table fields.");
    grid.SetFocus();
    return false;
  }
  // The first included row with a blank table field is reported by its 1-based number.
  for (const std::size_t row : included) {
    if (!TargetField(row).empty()) continue;
    ShowMessage("please config field #" + std::to_string(row + 1));
    grid.SelectRow(static_cast<int>(row));
    return false;
  }
  // Each included row is compared with every earlier one. For example, if rows 2 and 5 both target
  // "ID", the message is "field #5 should not same as field #2".
  for (std::size_t later = 0; later < included.size(); ++later) {
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      if (TargetField(included[later]) != TargetField(included[earlier])) continue;
      ShowMessage("field #" + std::to_string(included[later] + 1) + " should not same as field #" +
                  std::to_string(included[earlier] + 1) + " please change it.");
      grid.SelectRow(static_cast<int>(included[later]));
      return false;
    }
  }
  return true;
}

// --- controller ---------------------------------------------------------------------------------

TFieldMapUIPackage& TTableFieldMapController::Package() const {
  return static_cast<TFieldMapUIPackage&>(*UIPackage());
}

void TTableFieldMapController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  source_ = &CastTo<TSourceOptions>(options, "TDataConvertModel", "TSourceOptions");
}

void TTableFieldMapController::InitUI() {
  auto& package = CastTo<TFieldMapUIPackage>(UIPackage(), "TUIPackage", "TFieldMapUIPackage");
  auto view = std::make_unique<TTableFieldMapView>(package);
  TTableFieldMapView* raw = view.get();
  package.Grid->Columns() = {{"clmInclude", "Include", TColumnKind::Check},
                             {"clmFileData", "File Column", TColumnKind::ReadOnly},
                             {"clmFieldName", "Table Field", TColumnKind::List},
                             {"clmDataFormat", "Date/Number Format", TColumnKind::Combo},
                             {"clmNullIf", "NULLIF", TColumnKind::Text}};
  package.Grid->OnChange = [this, raw] {
    // Only an edit in the Table Field column proposes a format. Edits in other columns just
    // notify.
    const int row = Package().Grid->EditedRow();
    if (Package().Grid->EditedColumn() == kColFieldName && row >= 0) {
      const auto index = static_cast<std::size_t>(row);
      ProposeFormat(raw->TargetField(index), index);
      Package().Grid->Changed();
    }
    raw->NotifyChange();
  };
  // Select All writes "1" and Select None writes "" into every row's Include cell.
  const auto tick_all = [this, raw](const char* value) {
    TEditGridControl& grid = *Package().Grid;
    for (std::size_t row = 0; row < grid.RowCount(); ++row)
      grid.SetCell(row, kColInclude, value);
    grid.Changed();
    raw->NotifyChange();
  };
  package.SelectAll->OnClick = [tick_all] { tick_all(kTicked); };
  package.SelectNone->OnClick = [tick_all] { tick_all(""); };
  // The handlers are registered after they are set, so turning events off during loads parks them.
  view->RegisterEvent(*package.Grid, "OnChange");
  view->RegisterEvent(*package.SelectAll, "OnClick");
  view->RegisterEvent(*package.SelectNone, "OnClick");
  if (package.MapColumns != nullptr) {
    package.MapColumns->OnClick = [this, raw] {
      // The check box shows or hides the grid and both selection buttons together.
      const bool on = raw->MappingOn();
      Package().Grid->SetVisible(on);
      Package().SelectAll->SetVisible(on);
      Package().SelectNone->SetVisible(on);
      raw->NotifyChange();
    };
    view->RegisterEvent(*package.MapColumns, "OnClick");
  }
  SetView(std::move(view));
}

void TTableFieldMapController::ProposeFormat(const std::string& field, std::size_t row) {
  std::string format;
  // A format is proposed only for a named field, when the destination has a date matcher that
  // offers formats.
  if (!field.empty() && dest_ != nullptr && dest_->DateMatcher != nullptr &&
      !dest_->DateMatcher->FormatNames().empty()) {
    format = MatchDateFormat(*dest_->DateMatcher, field, row, source_->Samples);
  }
  // The format cell is always overwritten, and is left blank when nothing is proposed.
  Package().Grid->SetCell(row, kColDataFormat, format);
}

void TTableFieldMapController::RebuildRows() {
  TEditGridControl& grid = *Package().Grid;
  const TEventsOff off(*View());
  // There is one row per origin column, each included, with NULLIF set to "NULL" and its table
  // field unchanged.
  grid.SetRowCount(source_->OriginColumns.size());
  for (std::size_t row = 0; row < grid.RowCount(); ++row) {
    grid.SetCell(row, kColInclude, kTicked);
    grid.SetCell(row, kColFileData, source_->OriginColumns[row]);
    grid.SetCell(row, kColNullIf, kNullText);
  }
  grid.Changed();
}

void TTableFieldMapController::FillTargetFields() {
  TEditGridControl& grid = *Package().Grid;
  std::vector<std::string> fields;
  std::vector<std::string> formats;
  // With no destination or a blank table name, the field list is empty and the format column is
  // hidden.
  if (dest_ != nullptr && !text::Trim(dest_->TableOptions.DestTable).empty()) {
    fields = dictionary_.GetFieldNames(dest_->SchemaOptions.Schema, dest_->TableOptions.DestTable);
    if (dest_->DateMatcher != nullptr) formats = dest_->DateMatcher->FormatNames();
  }
  // The format column is as wide as its drop-down: its longest format, within bounds.
  std::size_t widest = grid.Columns()[kColDataFormat].Heading.size();
  for (const std::string& format : formats)
    widest = std::max(widest, format.size());
  grid.Columns()[kColFieldName].Items = std::move(fields);
  grid.Columns()[kColDataFormat].Visible = !formats.empty();
  grid.Columns()[kColDataFormat].Width =
      std::min(kWidestColumn, kCharWidth * static_cast<int>(widest)) + 8;
  grid.Columns()[kColDataFormat].Items = std::move(formats);
  grid.Changed();
}

void TTableFieldMapController::AutoMap() {
  TEditGridControl& grid = *Package().Grid;
  const std::vector<std::string>& fields = grid.Columns()[kColFieldName].Items;
  // No table fields, no rows, or fewer origin columns than rows leave the current mapping
  // untouched.
  if (fields.empty() || grid.RowCount() == 0 || source_->OriginColumns.size() < grid.RowCount()) {
    return;
  }
  TTableFieldMapView& view = MapView();
  for (std::size_t row = 0; row < grid.RowCount(); ++row) {
    // Each row's mapping is cleared before matching, so a row with no match ends up unmapped.
    grid.SetCell(row, kColFieldName, "");
    grid.SetCell(row, kColDataFormat, "");
    grid.SetCell(row, kColNullIf, kNullText);
    const std::string name(text::Trim(grid.Cell(row, kColFileData)));
    int match = FindField(fields, name);
    if (match < 0) match = FindField(fields, Underscored(name));
    // A row is matched by position only when the table has exactly as many fields as there are
    // rows.
    if (match < 0 && fields.size() == grid.RowCount()) match = static_cast<int>(row);
    if (match >= 0) view.SetTargetField(row, fields[static_cast<std::size_t>(match)]);
    // The target can still be blank when the matched name is not in the drop-down, and then no
    // format is proposed.
    if (!view.TargetField(row).empty()) ProposeFormat(view.TargetField(row), row);
  }
  grid.Changed();
}

void TTableFieldMapController::SourceChanged() {
  RebuildRows();
  AutoMap();
}

void TTableFieldMapController::TargetChanged() {
  if (dest_ != nullptr) {
    try {
      dest_->Loaded();  // the table's column types, which tell the date fields
    } catch (const std::exception& error) {
      GetLogger().Info(error.what());  // a table that cannot be read offers no fields
    }
  }
  // Rows are rebuilt and fields filled before AutoMap, which needs both.
  RebuildRows();
  FillTargetFields();
  AutoMap();
}

void TTableFieldMapController::SaveOptions() {
  const TTableFieldMapView& view = MapView();
  source_->MapColumns = view.MappingOn();
  // With mapping off, the stored selection and destination fields are kept as they were.
  if (!source_->MapColumns) return;
  const TEditGridControl& grid = *Package().Grid;
  source_->SelectedColumns.clear();
  // Both lists are rebuilt in row order, so the nth selected column pairs with the nth destination
  // field.
  dest_->ClearFields();
  for (std::size_t row = 0; row < grid.RowCount(); ++row) {
    if (!view.Included(row)) continue;
    source_->SelectedColumns.push_back(static_cast<int>(row));
    dest_->AddField(view.TargetField(row), grid.Cell(row, kColDataFormat),
                    grid.Cell(row, kColNullIf), false, false);
  }
}

void TTableFieldMapController::LoadOptions() {
  TFieldMapUIPackage& package = Package();
  const TEventsOff off(*View());
  if (package.MapColumns != nullptr) package.MapColumns->SetChecked(source_->MapColumns);
  if (!source_->MapColumns) return;
  RebuildRows();
  FillTargetFields();
  TEditGridControl& grid = *package.Grid;
  const std::vector<int>& selected = source_->SelectedColumns;
  std::size_t mapping = 0;
  for (std::size_t row = 0; row < grid.RowCount(); ++row) {
    // An empty stored selection means every row is included.
    const bool skipped = !selected.empty() && std::find(selected.begin(), selected.end(),
                                                        static_cast<int>(row)) == selected.end();
    grid.SetCell(row, kColInclude, skipped ? "" : kTicked);
    // Stored fields are used only by included rows. For example, selection {0,2} with fields
    // {"A","B"} maps row 0 to "A", leaves row 1 excluded, and maps row 2 to "B".
    if (skipped || mapping >= dest_->DestFields.size()) continue;
    const std::string& field = dest_->DestFields[mapping++];
    MapView().SetTargetField(row, field);
    grid.SetCell(row, kColDataFormat, dest_->FieldFormat(field));
    grid.SetCell(row, kColNullIf, dest_->FieldNullIf(field));
  }
  grid.Changed();
}

bool TTableFieldMapController::CheckInput() {
  // When an update key is set, an included row must target that exact name; the comparison is
  // case-sensitive.
  const std::string& key = dest_->TableOptions.UpdateKey;
  if (key.empty()) return true;
  const TTableFieldMapView& view = MapView();
  for (std::size_t row = 0; row < Package().Grid->RowCount(); ++row) {
    if (view.Included(row) && view.TargetField(row) == key) return true;
  }
  ShowMessage("Please check Update Key: " + key);
  return false;
}

}  // namespace vellutab
