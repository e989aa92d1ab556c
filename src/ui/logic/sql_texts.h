#pragma once

#include <string>
#include <string_view>

namespace vellutab {

// The select statement an SQL window puts into its editor. For Access a leading
// "select * from [name]" loses its brackets when the name is a plain identifier (letters, digits,
// "_"); a name that needs them keeps them.
std::string EditorSelectSql(std::string_view db_type, std::string_view statement);

// Whether the text is run as a query that returns rows: it begins, trimmed and in any case, with
// "select" or "pragma".
bool IsQueryText(std::string_view sql);

}  // namespace vellutab
