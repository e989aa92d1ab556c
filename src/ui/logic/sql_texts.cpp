/*
 * Builds the SQL windows' texts: the editor's select statement, the query test, and the status,
 * progress, prompt and confirmation messages. Timings go through SecondsText, which
 * QueryStatusText and ScriptInfoText share.
 */
#include "ui/logic/sql_texts.h"

#include <algorithm>

#include "platform/number_text.h"
#include "platform/text.h"

namespace vellutab {
namespace {

// Only ASCII digits, letters and "_" count, so a byte of 128 or more, a blank or a hyphen makes a
// name need brackets.
bool IsPlainIdentifier(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z') || byte == '_';
  });
}

}  // namespace

std::string EditorSelectSql(std::string_view db_type, std::string_view statement) {
  constexpr std::string_view kPrefix = "select * from [";
  // The prefix must match exactly, lower case and with single blanks, or the statement is returned
  // unchanged.
  if (!text::SameText(db_type, "Access") || !statement.starts_with(kPrefix)) {
    return std::string(statement);
  }
  // The search starts after "[", so "select * from [Orders] where x" finds the bracket closing
  // "Orders" and becomes "select * from Orders where x".
  const std::size_t close = statement.find(']', kPrefix.size());
  // Without a closing bracket the statement stays as it is.
  if (close == std::string_view::npos) return std::string(statement);
  const std::string_view name = statement.substr(kPrefix.size(), close - kPrefix.size());
  // "[Order Details]" and an empty "[]" keep their brackets.
  if (!IsPlainIdentifier(name)) return std::string(statement);
  return "select * from " + std::string(name) + std::string(statement.substr(close + 1));
}

bool IsQueryText(std::string_view sql) {
  const std::string lower = text::LowerCase(text::Trim(sql));
  return lower.starts_with("select") || lower.starts_with("pragma");
}

std::string SecondsText(std::int64_t milliseconds, const LocaleSettings& locale) {
  // The division is done in double, so 1500 ms gives 1.5 and 250 ms gives 0.25 before FloatToStr
  // formats them for the locale.
  return FloatToStr(static_cast<double>(milliseconds) / 1000.0, locale);
}

std::string QueryStatusText(std::optional<std::size_t> record_count, std::int64_t milliseconds,
                            const LocaleSettings& locale) {
  std::string status;
  // A count of 42 with 1500 ms gives "42 record(s)  1.5 second(s)" where the locale uses ".", and
  // with no count only "1.5 second(s)".
  if (record_count) status = std::to_string(*record_count) + " record(s)  ";
  return status + SecondsText(milliseconds, locale) + " second(s)";
}

std::string ScriptInfoText(std::size_t affected, std::int64_t milliseconds,
                           const LocaleSettings& locale) {
  // The line break comes after the count, so 7 affected rows in 2000 ms give "7 Affected" and "2
  // seconds. " on two lines.
  return std::to_string(affected) + " Affected\n" + SecondsText(milliseconds, locale) +
         " seconds. ";
}

std::string AffectedProgressText(std::size_t affected) {
  return "Executing... " + std::to_string(affected) + " Affected";
}

std::string MacroPromptText(std::string_view name) {
  return "Enter value for \"" + std::string(name) + "\"";
}

std::string DropTableQuestion(std::string_view table) {
  return "Drop table " + std::string(table) + "?";
}

std::string SqlFileSavedText(std::string_view path) {
  return "Sql File \"" + std::string(path) + "\" Saved";
}

}  // namespace vellutab
