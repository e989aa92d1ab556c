/*
 * Builds the clipboard text for a copy from the result grid, reading titles and values through the
 * source's Value callback. GridCopyText first rejects an empty result or a current record past the
 * end, then switches on the selection kind; RecordLine joins one record's values by tabs for both
 * the Row and the All kinds.
 */
#include "ui/logic/grid_copy_text.h"

namespace vellutab {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// Walks every title index, so a record line always has as many fields as there are titles, with a
// tab between them and none at the end.
std::string RecordLine(const TGridCopySource& source, std::size_t record) {
  std::string line;
  for (std::size_t column = 0; column < source.Titles.size(); ++column) {
    if (column > 0) line += '\t';
    line += source.Value(record, column);
  }
  return line;
}

}  // namespace

std::optional<std::string> GridCopyText(const TDBGridSelectOptions& selection,
                                        const TGridCopySource& source, std::size_t current_record) {
  // This check comes before the switch, so even All copies nothing, not even the titles, when
  // there are no records.
  if (source.RecordCount == 0 || current_record >= source.RecordCount) return std::nullopt;
  const bool column_known =
      selection.Column >= 0 && static_cast<std::size_t>(selection.Column) < source.Titles.size();
  // A Column of -1 casts to a very large value, but the cast value is used only after column_known
  // has passed.
  const auto column = static_cast<std::size_t>(selection.Column);
  std::string text;
  switch (selection.Kind) {
    case TGridSelectKind::None:
      return std::nullopt;
    case TGridSelectKind::Column:
      if (!column_known) return std::nullopt;
      // With titles {"A","B"}, column 1 and two records, the text is "B\r\n", then the first
      // record's B value and "\r\n", then the second's and "\r\n".
      text.append(source.Titles[column]).append(kLineBreak);
      for (std::size_t record = 0; record < source.RecordCount; ++record)
        text.append(source.Value(record, column)).append(kLineBreak);
      return text;
    case TGridSelectKind::Row:
      // A row copy uses current_record and ignores the selection's Row and Column; values 1, 2 and
      // 3 give "1\t2\t3" with no line break.
      return RecordLine(source, current_record);
    case TGridSelectKind::Cell:
      if (!column_known) return std::nullopt;
      return source.Value(current_record, column);
    case TGridSelectKind::All:
      for (std::size_t i = 0; i < source.Titles.size(); ++i) {
        if (i > 0) text += '\t';
        text += source.Titles[i];
      }
      text.append(kLineBreak);
      for (std::size_t record = 0; record < source.RecordCount; ++record)
        text.append(RecordLine(source, record)).append(kLineBreak);
      return text;
  }
  // Reached only by a Kind value outside the listed enumerators.
  return std::nullopt;
}

}  // namespace vellutab
