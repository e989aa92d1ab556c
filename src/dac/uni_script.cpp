/*
 * Runs a multi-statement SQL script on a TUniConnection after substituting &name macros.
 * FindMacros scans the text, skips literals, bracketed names, #dates# and comments, and reports
 * each &name with its offset and length. ExpandedSQL splices the macro values over those spans,
 * and Statements splits the result with the engine's script splitter. Execute runs each statement
 * in turn: a row-returning one is opened in the attached data set when there is one; any other is
 * executed and its affected rows are added to the total.
 */
#include "dac/uni_script.h"

#include "accessdb/connection.h"
#include "platform/text.h"

namespace vellutab {
namespace {

bool IsNameByte(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  // Bytes of 0x80 and above count as name bytes, so a UTF-8 letter inside a macro name stays part
  // of the name.
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '_' || byte >= 0x80;
}

// The offset just past the literal, name or comment starting at `at`, or `at` when none starts
// there. An unclosed one runs to the end of the text.
std::size_t SkipQuoted(std::string_view sql, std::size_t at) {
  auto to_after = [&](std::size_t from, std::string_view close) {
    std::size_t end = sql.find(close, from);
    return end == std::string_view::npos ? sql.size() : end + close.size();
  };
  char c = sql[at];
  // The literal closes at the next copy of its opening quote. A doubled quote therefore scans as
  // two adjacent literals, and no "&" between them is seen.
  if (c == '\'' || c == '"') return to_after(at + 1, std::string_view(&sql[at], 1));
  if (c == '[') return to_after(at + 1, "]");
  if (c == '#') return to_after(at + 1, "#");
  if (sql.substr(at, 2) == "--") return to_after(at + 2, "\n");
  if (sql.substr(at, 2) == "/*") return to_after(at + 2, "*/");
  return at;
}

}  // namespace

std::vector<MacroUse> FindMacros(std::string_view sql) {
  std::vector<MacroUse> uses;
  std::size_t at = 0;
  while (at < sql.size()) {
    std::size_t skipped = SkipQuoted(sql, at);
    if (skipped != at) {
      at = skipped;
      continue;
    }
    if (sql[at] != '&') {
      ++at;
      continue;
    }
    // "&&name" belongs to the DEFINE substitution that runs before; leave both signs alone.
    if (at + 1 < sql.size() && sql[at + 1] == '&') {
      at += 2;
      continue;
    }
    std::size_t end = at + 1;
    while (end < sql.size() && IsNameByte(sql[end]))
      ++end;
    // An "&" with no name byte after it, as in "a & b", is not a macro and stays in the text.
    if (end > at + 1) {
      // offset points at the "&" and length includes it; the name does not. For example, "&tbl" at
      // offset 7 gives {7, 4, "tbl"}.
      uses.push_back({at, end - at, std::string(sql.substr(at + 1, end - at - 1))});
    }
    at = end;
  }
  return uses;
}

TUniScript::TUniScript(TUniConnection* connection) {
  SetConnection(connection);
}

TUniScript::~TUniScript() {
  if (connection_) connection_->RemoveClient(this);
}

void TUniScript::SetConnection(TUniConnection* connection) {
  if (connection_) connection_->RemoveClient(this);
  connection_ = connection;
  if (connection_) connection_->AddClient(this);
}

void TUniScript::SetSQL(std::string_view sql) {
  sql_ = sql;
  // Changing the text drops every macro value set before.
  macros_.clear();
}

std::vector<std::string> TUniScript::MacroNames() const {
  std::vector<std::string> names;
  for (const MacroUse& use : FindMacros(sql_)) {
    bool seen = false;
    for (const std::string& name : names)
      seen = seen || text::SameText(name, use.name);
    if (!seen) names.push_back(use.name);
  }
  return names;
}

void TUniScript::SetMacro(std::string_view name, std::string_view value) {
  // Keys are stored lower-cased, and ExpandedSQL looks them up the same way, so &Tbl and &tbl take
  // the same value.
  macros_[text::LowerCase(name)] = std::string(value);
}

std::string TUniScript::ExpandedSQL() const {
  std::string expanded;
  std::size_t copied = 0;
  for (const MacroUse& use : FindMacros(sql_)) {
    expanded.append(sql_, copied, use.offset - copied);
    auto value = macros_.find(text::LowerCase(use.name));
    // A macro with no value expands to nothing. For example, "from &t" with no t set becomes "from
    // ".
    if (value != macros_.end()) expanded += value->second;
    copied = use.offset + use.length;
  }
  expanded.append(sql_, copied);
  return expanded;
}

std::vector<std::string> TUniScript::Statements() const {
  return accessdb::sql::SplitScript(ExpandedSQL());
}

void TUniScript::Execute() {
  if (!connection_) throw accessdb::sql::DatabaseError("The script has no connection.");
  total_rows_affected_ = 0;
  for (const std::string& statement_text : Statements()) {
    accessdb::sql::Connection& connection = connection_->SqlConnection();
    std::size_t rows_affected = 0;
    bool has_rows = false;
    {
      // This statement is only used to classify or execute the text, and it is freed at the end of
      // the block, before the data set prepares the same text for itself.
      std::unique_ptr<accessdb::sql::Statement> statement = connection.Prepare(statement_text);
      // A row-returning statement goes to the data set only when one is attached; otherwise it is
      // executed like any other statement.
      has_rows = statement->ReturnsRows() && data_set_ != nullptr;
      if (!has_rows) rows_affected = statement->Execute();
    }
    if (has_rows) {
      data_set_->SetSQL(statement_text);
      data_set_->Open();
    }
    total_rows_affected_ += rows_affected;
    // For a statement opened in the data set, rows_affected is passed as 0.
    if (after_statement_) after_statement_(statement_text, rows_affected, has_rows);
  }
}

}  // namespace vellutab
