/*
 * Applies the tab strip's rules for the tab to activate after a close, the text of a rename and
 * the captions of the SQL windows.
 */
#include "ui/logic/mdi_tabs.h"

#include <algorithm>

#include "platform/paths.h"
#include "platform/text.h"

namespace vellutab {

std::optional<int> TabToActivateAfterClose(int closed_index, int remaining) {
  if (remaining <= 0) return std::nullopt;
  // Closing the first tab selects the last one: closed_index 0 with 3 tabs left gives 2.
  if (closed_index <= 0) return remaining - 1;
  // Otherwise the tab before it, clamped: closed 3 with 3 left gives 2, and closed 5 with 2 left
  // gives min(4, 1) = 1.
  return std::min(closed_index - 1, remaining - 1);
}

std::optional<std::string> RenamedTabCaption(std::string_view typed) {
  if (text::Trim(typed).empty()) return std::nullopt;
  // The check uses the trimmed text, but the caption keeps the text untrimmed as typed.
  return std::string(typed);
}

std::string QueryTabCaption() {
  return " Query";
}

std::string SqlFileTabCaption(std::string_view path) {
  // The leading blank matches QueryTabCaption and TableDataTabCaption.
  return " " + paths::ExtractFileName(path);
}

std::string TableDataTabCaption(std::string_view statement) {
  return " " + std::string(statement);
}

}  // namespace vellutab
