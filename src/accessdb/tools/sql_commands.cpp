/*
 * Runs SQL text against a database file and prints the results as CSV. RunSqlCommand and
 * RunScriptCommand each open one Connection, then Run prepares each statement and prints either an
 * affected-row count or a header line followed by one line per row. CsvField renders every value
 * with a fixed en-US locale and quotes it where needed. A failing script statement is re-raised
 * with its one-based number.
 */
#include "accessdb/tools/sql_commands.h"

#include <fstream>
#include <sstream>

#include "accessdb/sql/coercion.h"
#include "accessdb/sql/connection.h"
#include "accessdb/sql/lexer.h"
#include "accessdb/sql/messages.h"
#include "accessdb/sql/script.h"

namespace vellutab::accessdb::sql {
namespace {

// Null gives an empty field, while text is always quoted, so empty text comes out as "" and stays
// distinct from null. Other kinds are quoted only when their text holds a comma, quote, CR or LF.
// Quotes inside are doubled: a"b becomes "a""b".
std::string CsvField(const Value& value, const LocaleSettings& locale) {
  if (value.IsNull()) return "";
  std::string text = ValueText(value, locale);
  if (value.kind != ValueKind::kText && text.find_first_of(",\"\r\n") == std::string::npos) {
    return text;
  }
  std::string quoted = "\"";
  for (char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

void Run(Connection& connection, const std::string& statement_text, std::ostream& out) {
  std::unique_ptr<Statement> statement = connection.Prepare(statement_text);
  if (!statement->ReturnsRows()) {
    // Statements that return no rows are executed at once, and only a count of exactly 1 uses the
    // singular "row".
    std::size_t affected = statement->Execute();
    out << affected << (affected == 1 ? " row" : " rows") << " affected.\n";
    return;
  }
  // Numbers with "." whatever the user's settings, so that the output reads back anywhere.
  static const LocaleSettings kPlain = *BuiltInLocale("en-US");
  std::size_t columns = statement->ColumnCount();
  for (std::size_t i = 0; i < columns; ++i) {
    // Column names are passed to CsvField as text values, so every header name comes out quoted.
    Value name;
    name.kind = ValueKind::kText;
    name.bytes = statement->Column(i).name;
    out << (i > 0 ? "," : "") << CsvField(name, kPlain);
  }
  out << '\n';
  statement->Open();
  while (statement->Next()) {
    for (std::size_t i = 0; i < columns; ++i) {
      out << (i > 0 ? "," : "") << CsvField(statement->Get(i), kPlain);
    }
    out << '\n';
  }
}

}  // namespace

void RunSqlCommand(const std::string& path, const std::string& password,
                   const std::string& statement, std::ostream& out) {
  ConnectionOptions options;
  options.password = password;
  std::vector<Token> tokens = Tokenize(statement);
  // Read-only only when the first token is the word select; an empty statement or any other
  // leading word opens the file for writing.
  options.read_only = !tokens.empty() && tokens.front().IsWord("select");
  auto connection = Connection::Open(path, options);
  Run(*connection, statement, out);
}

void RunScriptCommand(const std::string& path, const std::string& password,
                      const std::string& script_path, std::ostream& out) {
  std::ifstream file(script_path, std::ios::binary);
  if (!file) throw MissingFileError(script_path);
  std::ostringstream text;
  text << file.rdbuf();
  ConnectionOptions options;
  options.password = password;
  auto connection = Connection::Open(path, options);
  // All statements share the one connection opened above.
  std::vector<std::string> statements = SplitScript(text.str());
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (i > 0) out << '\n';
    try {
      Run(*connection, statements[i], out);
    } catch (const Error& e) {
      std::string_view message = e.what();
      // When the message carries the database marker, the marker and the two characters after it
      // are dropped. A failure in the third statement then reads "Statement 3: …", and the
      // statements after it are not run.
      if (IsDatabaseMessage(message)) message.remove_prefix(kMessageMarker.size() + 2);
      throw DatabaseError("Statement " + std::to_string(i + 1) + ": " + std::string(message));
    }
  }
}

}  // namespace vellutab::accessdb::sql
