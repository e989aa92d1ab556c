#pragma once

// The SQL commands of the developer tool: one statement, or a script, run against a database
// file, rows printed as CSV with a header line.

#include <ostream>
#include <string>

namespace vellutab::accessdb::sql {

// Runs `statement` on the file (opened read-only for a SELECT, for writing otherwise) and prints
// its rows as CSV, or "<n> row(s) affected." for other statements. Raises the catalogue's errors.
void RunSqlCommand(const std::string& path, const std::string& password,
                   const std::string& statement, std::ostream& out);

// Runs the statements of the script file `script_path` one after another on the file, each
// committed on its own, printing what RunSqlCommand prints (a blank line between results).
// Stops at the first failing statement and raises its error, prefixed by the statement's number.
void RunScriptCommand(const std::string& path, const std::string& password,
                      const std::string& script_path, std::ostream& out);

}  // namespace vellutab::accessdb::sql
