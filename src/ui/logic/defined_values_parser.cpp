/*
 * Finds DEFINE lines in a script, splits the rest of each such line into command-line words, and
 * replaces each "&&name" with the value of a matching "name=value" word. Substitute drives the
 * flow: ReadDefinitions refills definitions_ from the text, the names after every "&&" are
 * collected from the original text, and each name is looked up without regard to letter case and
 * replaced throughout a copy. The definitions stay stored after the call, so Definitions and
 * Lookup answer for the text last substituted.
 */
#include "ui/logic/defined_values_parser.h"

#include <cctype>

#include "platform/text.h"

namespace vellutab {
namespace {

constexpr std::string_view kDefine = "DEFINE";

// Letters, digits, "_" and "|" may follow "&&" in a variable's name.
bool IsNameChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes at or above 0x80 count as name characters, so a name holding non-ASCII bytes stays
  // whole.
  return std::isalnum(byte) != 0 || c == '_' || c == '|' || byte >= 0x80;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // scanned again: replacing "a" with "aa" in "a" gives "aa" and the loop ends.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // The `<=` makes a trailing newline yield a final empty line, and an empty text yields one empty
  // line: "x\n" gives {"x", ""}.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Drops the carriage return of a CRLF line ending.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

// A quote toggles quoting and also marks a word as started, so an empty pair still makes a word:
// `a "b c" ""` gives {"a", "b c", ""}.
std::vector<std::string> SplitCommandLineWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

void TDefinedValuesParser::ReadDefinitions(std::string_view text) {
  definitions_.clear();
  for (const std::string_view line : Lines(text)) {
    const std::size_t at = line.find(kDefine);
    if (at == std::string_view::npos) continue;
    // The match runs to the end of the line, so a line holds at most one definition list.
    std::string match(line.substr(at));
    // One blank on each side of "=" is removed, so "name = value" becomes the single word
    // "name=value" instead of three words.
    ReplaceAll(match, " =", "=");
    ReplaceAll(match, "= ", "=");
    // The "DEFINE" keyword itself becomes a word too; Lookup skips it because it has no "=".
    for (std::string& word : SplitCommandLineWords(match))
      definitions_.push_back(std::move(word));
  }
}

// The first word whose part before its first "=" matches wins; "name=" gives an empty value and
// still counts as defined.
bool TDefinedValuesParser::Lookup(std::string_view name, std::string& value) const {
  for (const std::string& word : definitions_) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) continue;
    if (!text::SameText(std::string_view(word).substr(0, equals), name)) continue;
    value = word.substr(equals + 1);
    return true;
  }
  return false;
}

std::string TDefinedValuesParser::Substitute(std::string_view text) {
  ReadDefinitions(text);
  std::string result(text);
  // When there are no definition words, the text is returned untouched.
  if (definitions_.empty()) return result;
  // The names are collected from the original text first: a value may itself hold "&&".
  std::vector<std::string> names;
  for (std::size_t at = text.find("&&"); at != std::string_view::npos;
       at = text.find("&&", at + 2)) {
    std::size_t end = at + 2;
    while (end < text.size() && IsNameChar(text[end]))
      ++end;
    // A "&&" not followed by a name character is left as it is.
    if (end > at + 2) names.emplace_back(text.substr(at + 2, end - at - 2));
  }
  for (const std::string& name : names) {
    std::string value;
    // An undefined name stays in the text as written, "&&" included.
    if (Lookup(name, value)) ReplaceAll(result, "&&" + name, value);
  }
  return result;
}

}  // namespace vellutab
