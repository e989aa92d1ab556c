/*
 * Reads and writes two session-file encodings: the field-mapping list and the sheet name.
 * ParseDestFields splits entries on "|" and splits parts on one separator, which is chosen once
 * for the whole value. FormatDestFields always writes "*" and refuses any part that would split
 * differently when read back. EncodeSheet and DecodeSheet add and strip one extra pair of single
 * quotes.
 */
#include "model/session_values.h"

#include "platform/error.h"

namespace vellutab {
namespace {

// Always yields at least one part: an empty text gives one empty string, and "a||b" split on '|'
// gives "a", "" and "b".
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    const auto pos = text.find(separator);
    parts.emplace_back(text.substr(0, pos));
    if (pos == std::string_view::npos) return parts;
    text.remove_prefix(pos + 1);
  }
}

char PartSeparator(std::string_view value) {
  if (value.find('*') != std::string_view::npos) return '*';
  for (const char candidate : {',', '#'}) {
    if (value.find(candidate) != std::string_view::npos) return candidate;
  }
  return '*';
}

}  // namespace

std::vector<TFieldMapEntry> ParseDestFields(std::string_view value) {
  std::vector<TFieldMapEntry> entries;
  if (value.empty()) return entries;
  // Picked once for the whole value, so "A,INT,X|B*INT*Y" is split on "*" in both of its entries.
  const char separator = PartSeparator(value);
  for (const std::string& entry : Split(value, '|')) {
    const std::vector<std::string> parts = Split(entry, separator);
    if (parts.size() < 3) throw Error("TTableDestOptions.LoadFromFile, Parse Fields Error.");
    // Three parts are name, type and NULLIF, so "ID*INTEGER*0" leaves Format empty; parts past the
    // fourth are dropped.
    if (parts.size() == 3) {
      entries.push_back({parts[0], parts[1], "", parts[2]});
    } else {
      entries.push_back({parts[0], parts[1], parts[2], parts[3]});
    }
  }
  return entries;
}

std::string FormatDestFields(const std::vector<TFieldMapEntry>& entries) {
  std::string out;
  for (const TFieldMapEntry& entry : entries) {
    for (const std::string* part : {&entry.Name, &entry.Type, &entry.Format, &entry.NullIf}) {
      if (part->find_first_of("|*") != std::string::npos) {
        throw Error("The field mapping of \"" + entry.Name +
                    "\" can not be saved: its name, type, format and NULLIF text must not hold "
                    "\"|\" or \"*\" (\"" +
                    *part + "\").");
      }
    }
    if (!out.empty()) out += '|';
    out += entry.Name + "*" + entry.Type + "*" + entry.Format + "*" + entry.NullIf;
  }
  return out;
}

std::string EncodeSheet(const std::string& sheet) {
  // A name of one character, or one not quoted at both ends, is written unchanged.
  if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') return "'" + sheet + "'";
  return sheet;
}

std::string DecodeSheet(const std::string& value) {
  if (value.empty() || value.front() != '\'') return value;
  std::string out;
  std::size_t i = 1;
  bool closed = false;
  // Copies characters after the opening quote up to a quote that is not doubled, which closes the
  // name; a doubled quote adds a single one. For example, "'it''s'" gives "it's".
  while (i < value.size()) {
    if (value[i] != '\'') {
      out += value[i++];
      continue;
    }
    if (i + 1 < value.size() && value[i + 1] == '\'') {
      out += '\'';
      i += 2;
      continue;
    }
    closed = true;
    ++i;
    break;
  }
  const bool at_end = i >= value.size();
  const bool enclosed = value.size() >= 2 && value.back() == '\'';
  // Text that is not properly quoted is left as it was written.
  if ((out.empty() || at_end) && !enclosed) return value;
  // Reached for a value such as "'ab''": the trailing quotes are read as a doubled pair, so the
  // name never closes and the text stays as written.
  if (!closed) return value;
  return out;
}

}  // namespace vellutab
