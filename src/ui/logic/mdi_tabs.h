#pragma once

// The rules of the tab strip that mirrors the MDI children.

#include <optional>
#include <string>
#include <string_view>

namespace vellutab {

// The tab to activate after the tab at `closed_index` went away and `remaining` tabs are left:
// the one before it, or the last one when the first was closed; none when nothing is left.
std::optional<int> TabToActivateAfterClose(int closed_index, int remaining);

// The caption a rename gives the tab and its window: the text as typed, unless it is blank.
std::optional<std::string> RenamedTabCaption(std::string_view typed);

// Tab captions of the SQL windows: " Query", " " + file name, " " + statement.
std::string QueryTabCaption();
std::string SqlFileTabCaption(std::string_view path);
std::string TableDataTabCaption(std::string_view statement);

}  // namespace vellutab
