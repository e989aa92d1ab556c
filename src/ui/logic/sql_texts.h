#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/locale_settings.h"

namespace vellutab {

// The select statement an SQL window puts into its editor. For Access a leading
// "select * from [name]" loses its brackets when the name is a plain identifier (letters, digits,
// "_"); a name that needs them keeps them.
std::string EditorSelectSql(std::string_view db_type, std::string_view statement);

// Whether the text is run as a query that returns rows: it begins, trimmed and in any case, with
// "select" or "pragma".
bool IsQueryText(std::string_view sql);

// Elapsed milliseconds as seconds, in general form with the locale's decimal separator.
std::string SecondsText(std::int64_t milliseconds, const LocaleSettings& locale);
// The status line after a query: "<count> record(s)  " when the count was asked, then
// "<seconds> second(s)".
std::string QueryStatusText(std::optional<std::size_t> record_count, std::int64_t milliseconds,
                            const LocaleSettings& locale);
// The information after a script: "<total> Affected" and "<seconds> seconds. " on two lines.
std::string ScriptInfoText(std::size_t affected, std::int64_t milliseconds,
                           const LocaleSettings& locale);
// The progress line of a long script.
std::string AffectedProgressText(std::size_t affected);
// The prompt of the input box that asks for a macro's value.
std::string MacroPromptText(std::string_view name);
// The confirmation before a table is dropped.
std::string DropTableQuestion(std::string_view table);
// The message after an SQL file was saved.
std::string SqlFileSavedText(std::string_view path);

}  // namespace vellutab
