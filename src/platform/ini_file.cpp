/*
 * Edits INI text as a list of lines, so comments, blank lines and key spellings survive a rewrite.
 * IniText parses a line only when asked: FindSection gives the line range of a section,
 * FindKeyLine gives the first matching key within it, and Find, Set and the listings build on
 * those two. TMyIniFile loads the file once through the ANSI code page and remembers whether it
 * began with a UTF-8 byte-order mark. After every write call it saves the whole text atomically.
 */
#include "platform/ini_file.h"

#include <charconv>
#include <cstdint>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/text.h"

namespace vellutab {
namespace {

// The section name of a "[name]" line.
std::optional<std::string_view> SectionNameOf(std::string_view line) {
  // Blanks are allowed around the brackets, and text after "]" is ignored: " [ Main ] ;x" names
  // "Main".
  line = text::Trim(line);
  if (!line.starts_with('[')) return std::nullopt;
  const std::size_t close = line.find(']');
  // A line with "[" but no "]" is not a header.
  if (close == std::string_view::npos) return std::nullopt;
  return text::Trim(line.substr(1, close - 1));
}

struct KeyValue {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyValue> KeyValueOf(std::string_view line) {
  // The line is split at the first "=", so a value may itself contain "="; a line without "="
  // holds no key.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyValue{text::Trim(line.substr(0, equals)), text::Trim(line.substr(equals + 1))};
}

std::string_view Unquote(std::string_view value) {
  // Quotes are removed only when both ends carry the same quote character: "'a'" gives a, while
  // "'a\"" stays as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

IniText::IniText(std::string_view utf8_text) : lines_(codepage::SplitLines(utf8_text)) {}

std::optional<IniText::SectionRange> IniText::FindSection(std::string_view section) const {
  // The first section whose name matches wins; a later section with the same name is never
  // reached.
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionNameOf(lines_[i]);
    if (!name || !text::SameText(*name, section)) continue;
    std::size_t end = i + 1;
    // A section ends at the next header or at the end of the text, so it includes its trailing
    // blank and comment lines.
    while (end < lines_.size() && !SectionNameOf(lines_[end]))
      ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> IniText::FindKeyLine(const SectionRange& range,
                                                std::string_view key) const {
  // The search starts after the header line, and the first matching key wins.
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const auto pair = KeyValueOf(lines_[i]);
    if (pair && text::SameText(pair->key, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniText::Find(std::string_view section, std::string_view key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  const auto line = FindKeyLine(*range, key);
  if (!line) return std::nullopt;
  // FindKeyLine only returns lines that KeyValueOf accepted, so this dereference always has a
  // value.
  return std::string(Unquote(KeyValueOf(lines_[*line])->value));
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  const auto range = FindSection(section);
  if (!range) {
    // A missing section is appended at the end of the text, together with its key.
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::string(key) + "=" + std::string(value));
    return;
  }
  if (const auto line = FindKeyLine(*range, key)) {
    // Keep the key as the file spells it.
    lines_[*line] = std::string(KeyValueOf(lines_[*line])->key) + "=" + std::string(value);
    return;
  }
  std::size_t after = range->end;
  while (after > range->header + 1 && text::Trim(lines_[after - 1]).empty())
    --after;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after),
                std::string(key) + "=" + std::string(value));
}

bool IniText::HasSection(std::string_view section) const {
  return FindSection(section).has_value();
}

std::vector<std::string> IniText::SectionNames() const {
  std::vector<std::string> names;
  for (const std::string& line : lines_) {
    if (const auto name = SectionNameOf(line)) names.emplace_back(*name);
  }
  return names;
}

std::vector<std::string> IniText::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  if (const auto range = FindSection(section)) {
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
      // Lines with an empty key, such as "=x", are left out.
      if (const auto pair = KeyValueOf(lines_[i]); pair && !pair->key.empty()) {
        names.emplace_back(pair->key);
      }
    }
  }
  return names;
}

std::string IniText::Text() const {
  std::string out;
  for (const std::string& line : lines_)
    out += line + "\r\n";
  return out;
}

std::optional<int> ParseIniInteger(std::string_view value) {
  bool negative = false;
  // An optional sign, then an optional "$" for hexadecimal: "-12" gives -12 and "$1F" gives 31.
  if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  int base = 10;
  if (value.starts_with('$')) {
    base = 16;
    value.remove_prefix(1);
  }
  if (value.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto result = std::from_chars(value.data(), value.data() + value.size(), magnitude, base);
  // The whole text must be digits of the base, so "1.5", " 7" and "" fail; a magnitude that does
  // not fit in 64 bits fails too.
  if (result.ec != std::errc() || result.ptr != value.data() + value.size()) return std::nullopt;
  if (base == 16) {
    // Hexadecimal covers the whole 32-bit pattern, as "$FFFFFFFF" for -1.
    if (magnitude > 0xFFFFFFFFU) return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(magnitude);
    const auto as_signed = static_cast<std::int32_t>(bits);
    return negative ? -as_signed : as_signed;
  }
  const std::int64_t signed_value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  // The decimal range is that of int32: "-2147483648" passes, while "2147483648" exceeds INT32_MAX
  // and fails.
  if (magnitude > 0x80000000U || signed_value > INT32_MAX || signed_value < INT32_MIN) {
    return std::nullopt;
  }
  return static_cast<int>(signed_value);
}

TMyIniFile::TMyIniFile(std::string file_name) : file_name_(std::move(file_name)) {
  // A missing file leaves the text empty and the mark unset; the first write creates the file.
  if (!files::FileExists(file_name_)) return;
  const std::string bytes = files::ReadWholeFile(file_name_);
  // The lengths are compared because StripUtf8Bom shortens the view only when the mark is there.
  had_bom_ = codepage::StripUtf8Bom(bytes).size() != bytes.size();
  text_ = IniText(codepage::FromAnsi(bytes));
}

std::optional<std::string> TMyIniFile::ReadValue(std::string_view section,
                                                 std::string_view key) const {
  const auto value = text_.Find(section, key);
  if (!value) return std::nullopt;
  // The value is cut to kLongValueLimit by text::LeftChars.
  return std::string(text::LeftChars(*value, kLongValueLimit));
}

std::string TMyIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view default_value) const {
  return ReadValue(section, key).value_or(std::string(default_value));
}

std::string TMyIniFile::ReadShortString(std::string_view section, std::string_view key,
                                        std::string_view default_value) const {
  const auto value = text_.Find(section, key);
  // The same lookup with the shorter kShortValueLimit; a default is returned as given, without
  // cutting.
  return std::string(value ? text::LeftChars(*value, kShortValueLimit) : default_value);
}

int TMyIniFile::ReadInteger(std::string_view section, std::string_view key,
                            int default_value) const {
  const auto value = text_.Find(section, key);
  if (!value) return default_value;
  // A missing key gives the default, and so does a value that does not parse, such as "abc" or
  // "12x".
  return ParseIniInteger(*value).value_or(default_value);
}

bool TMyIniFile::ReadBool(std::string_view section, std::string_view key,
                          bool default_value) const {
  const auto value = text_.Find(section, key);
  if (!value) return default_value;
  const auto number = ParseIniInteger(*value);
  // Any non-zero number is true, so both the "1" of WriteBool and the "-1" of WriteFlag read as
  // true.
  return number ? *number != 0 : default_value;
}

void TMyIniFile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) {
  text_.Set(section, key, value);
  // Every write rewrites the whole file, so several writes mean several full rewrites.
  Store();
}

void TMyIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TMyIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TMyIniFile::WriteFlag(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "-1" : "0");
}

bool TMyIniFile::SectionExists(std::string_view section) const {
  return text_.HasSection(section);
}

std::vector<std::string> TMyIniFile::ReadSections() const {
  return text_.SectionNames();
}

void TMyIniFile::Store() const {
  // The mark is written back only when the file had it, whatever the code page.
  std::string bytes = had_bom_ ? "\xEF\xBB\xBF" : "";
  bytes += codepage::ToAnsi(text_.Text());
  // The default mode 0644 applies only to a new file; an existing file keeps its bits.
  files::WriteFileAtomic(file_name_, bytes);
}

}  // namespace vellutab
