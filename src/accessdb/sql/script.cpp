/*
 * Splits a script in one scan, copying each run of text into the current statement and starting a
 * new one at every ";" outside a quoted run, bracketed name, date literal or comment.
 */
#include "accessdb/sql/script.h"

namespace vellutab::accessdb::sql {

std::vector<std::string> SplitScript(std::string_view script) {
  std::vector<std::string> statements;
  std::string current;
  bool has_content = false;  // something besides blanks and comments
  auto finish = [&] {
    if (has_content) statements.push_back(current);
    current.clear();
    has_content = false;
  };
  std::size_t i = 0;
  while (i < script.size()) {
    char c = script[i];
    std::size_t end = i + 1;
    bool content = true;
    // The ";" itself is kept in neither statement.
    if (c == ';') {
      finish();
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      end = script.find('\n', i);
      end = end == std::string_view::npos ? script.size() : end + 1;
      content = false;
    } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
      end = script.find("*/", i + 2);
      end = end == std::string_view::npos ? script.size() : end + 2;
      content = false;
    } else if (c == '\'' || c == '"' || c == '[' || c == '#') {
      char close = c == '[' ? ']' : c;
      end = script.find(close, i + 1);
      // A doubled quote inside a string is part of it.
      while (end != std::string_view::npos && (c == '\'' || c == '"') && end + 1 < script.size() &&
             script[end + 1] == close) {
        // Skips a doubled quote to look for the real closing one, so 'a''b' closes at its last
        // quote.
        end = script.find(close, end + 2);
      }
      end = end == std::string_view::npos ? script.size() : end + 1;
    } else if (static_cast<unsigned char>(c) <= ' ') {
      content = false;
    }
    current.append(script.substr(i, end - i));
    has_content = has_content || content;
    i = end;
  }
  // The text after the last ";" forms a final statement when it has content.
  finish();
  return statements;
}

}  // namespace vellutab::accessdb::sql
