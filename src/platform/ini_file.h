#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

// The lines of an INI text and the lookups of the program's INI dialect:
// - "[" name "]" starts a section; key "=" value lines belong to the section above them;
// - section and key names match without regard to case; the first "=" separates key and value;
// - blanks around key and value are ignored, and a value inside a matching pair of single or double
//   quotes is returned without them;
// - the first section of a name and the first line of a key in it count.
// Writing replaces a key's line in place, or adds the line after the last line of the section, or
// appends the section at the end. Nothing is ever removed and every other line stays as it was.
class IniText {
 public:
  IniText() = default;
  explicit IniText(std::string_view utf8_text);

  // The value of the key, or nothing when the section or the key is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string_view value);

  bool HasSection(std::string_view section) const;
  std::vector<std::string> SectionNames() const;
  // Names of the keys of the first section of that name, in file order.
  std::vector<std::string> KeyNames(std::string_view section) const;

  // The lines joined by CR LF, with a final CR LF.
  std::string Text() const;

 private:
  struct SectionRange {
    std::size_t header;  // index of the "[...]" line
    std::size_t end;     // one past the section's last line
  };
  std::optional<SectionRange> FindSection(std::string_view section) const;
  std::optional<std::size_t> FindKeyLine(const SectionRange& range, std::string_view key) const;

  std::vector<std::string> lines_;
};

// An INI file in the program's dialect (see IniText), stored in the ANSI code page with CR LF line
// ends. The file is read when the object is made (a missing file reads as empty; a leading UTF-8
// byte-order mark and LF line ends are accepted) and every write goes to the file at once.
class TMyIniFile {
 public:
  // Values longer than this many characters are cut by ReadString.
  static constexpr std::size_t kLongValueLimit = 307200;
  // The limit of an ordinary INI reader, kept by ReadShortString.
  static constexpr std::size_t kShortValueLimit = 2047;

  explicit TMyIniFile(std::string file_name);

  const std::string& FileName() const { return file_name_; }

  // The value cut to kLongValueLimit characters; nothing when the section or key is missing.
  std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;
  std::string ReadShortString(std::string_view section, std::string_view key,
                              std::string_view default_value) const;
  // Decimal or "$"-prefixed hexadecimal; the default when missing or not a number.
  int ReadInteger(std::string_view section, std::string_view key, int default_value) const;
  // True for an integer other than 0; the default when missing or not a number.
  bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;

  // Each write stores the whole file atomically. Raises Error when the file cannot be written.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"
  void WriteFlag(std::string_view section, std::string_view key, bool value);  // "-1" / "0"

  bool SectionExists(std::string_view section) const;
  std::vector<std::string> ReadSections() const;
  // The whole text as read (or as written since), lines joined by CR LF: for the few readers that
  // look for a text anywhere in the file rather than for a key.
  std::string Text() const { return text_.Text(); }

 private:
  void Store() const;

  std::string file_name_;
  bool had_bom_ = false;
  IniText text_;
};

// The integer an INI value stands for: optional sign and decimal digits, or "$" and hexadecimal
// digits; nothing for anything else or a value out of range.
std::optional<int> ParseIniInteger(std::string_view value);

}  // namespace vellutab
