#pragma once

#include <string>
#include <string_view>
#include <vector>

// Encodings of session-file values that several option classes share.
namespace vellutab {

// One entry of a field mapping: the destination field, its database type, its date or number
// format and its NULLIF text.
struct TFieldMapEntry {
  std::string Name;
  std::string Type;
  std::string Format;
  std::string NullIf;

  bool operator==(const TFieldMapEntry&) const = default;
};

// "DestFields": entries joined by "|", parts joined by "*". Reading takes "*" as the part
// separator when the value holds one, else the first of ",", "#", "*" that occurs; an entry of
// three parts has no format, one of fewer parts raises
// "TTableDestOptions.LoadFromFile, Parse Fields Error.".
std::vector<TFieldMapEntry> ParseDestFields(std::string_view value);
// Refuses (raises) a part that holds "|" or "*", which would change the mapping when read back.
std::string FormatDestFields(const std::vector<TFieldMapEntry>& entries);

// "Sheet": a name that begins and ends with a single quote is written inside one more pair.
std::string EncodeSheet(const std::string& sheet);
// The read value dequoted once more when it starts with a single quote (a doubled quote inside
// becomes one); "''" reads as empty; a value that is not properly quoted stays as it is.
std::string DecodeSheet(const std::string& value);

}  // namespace vellutab
