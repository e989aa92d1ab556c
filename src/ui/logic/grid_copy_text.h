#pragma once

// What "Copy" of the SQL window's result grid puts on the clipboard, by the kind of selection.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vellutab {

enum class TGridSelectKind { None, Column, Row, Cell, All };

// The grid's selection: its kind and the selected column and row (-1 when none).
struct TDBGridSelectOptions {
  TGridSelectKind Kind = TGridSelectKind::None;
  int Column = -1;
  int Row = -1;
};

// The result as the copy sees it: column titles, the number of records and a value by record
// (0-based) and column.
struct TGridCopySource {
  std::vector<std::string> Titles;
  std::size_t RecordCount = 0;
  std::function<std::string(std::size_t record, std::size_t column)> Value;
};

// The text to copy: a column is its title and every record's value, a row the current record's
// values joined by tabs, a cell the selected column's value in the current record, all the titles
// and every record joined by tabs; lines end in CR LF except for a row and a cell. Nothing (no
// value) without a selection, without records or with a column outside the result.
std::optional<std::string> GridCopyText(const TDBGridSelectOptions& selection,
                                        const TGridCopySource& source, std::size_t current_record);

}  // namespace vellutab
