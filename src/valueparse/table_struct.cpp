/*
 * Holds a table's ordered field names, a field-type map, a date-format list matched by name
 * ignoring case, and a date parser chosen by database type, and fills types and formats from
 * sample rows. Each ReadSourceSample method pairs field i with sample column i, takes the first
 * row's width as the column count and raises Error for a field past it. Date columns come from the
 * parser's raw format passed through DateColumnFormat, which turns formats not taken as dates into
 * an empty text.
 */
#include "valueparse/table_struct.h"

#include <charconv>
#include <cstdint>

#include "platform/error.h"
#include "platform/number_text.h"
#include "platform/text.h"
#include "valueparse/date_format_parser_factory.h"
#include "valueparse/value_utils.h"

namespace vellutab {

namespace {

// Trims blanks, drops one leading '+' because from_chars rejects it, and refuses a second sign
// after it, since "+-7" would otherwise parse as -7. The rest must be consumed whole and in range:
// "12a" fails, and "2147483648" fails for 32 bits but passes for 64.
template <typename Int>
bool IsIntText(std::string_view text) {
  text = text::Trim(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return false;
  }
  if (text.empty()) return false;
  Int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Message for a field with no sample column; index 3 with 3 columns is shown against "3 - 1", the
// last valid index.
std::string ColumnError(std::string_view operation, const std::string& name, std::size_t index,
                        std::size_t count) {
  return "TTableStruct." + std::string(operation) + ", FieldName: " + name +
         " FieldIndex: " + std::to_string(index) + " > " +
         " Source Column Count: " + std::to_string(count) + " - 1";
}

std::size_t IndexOf(const std::vector<std::string>& names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return names.size();
}

}  // namespace

bool IsInt32Text(std::string_view text) {
  return IsIntText<std::int32_t>(text);
}
bool IsInt64Text(std::string_view text) {
  return IsIntText<std::int64_t>(text);
}

TTableStruct::TTableStruct(const LocaleSettings& locale)
    : locale_(locale), date_parser_(DateFormatParserFor("", locale)) {}

void TTableStruct::Clear() {
  field_names_.clear();
  field_types_.clear();
  date_formats_.clear();
  numeric_fields_.clear();
  db_field_types_.clear();
  null_ifs_.clear();
  SchemaName.clear();
  TableName.clear();
  UpdateKey.clear();
  LoadType = "Replace";
}

// The new parser is built before the name is stored, so when DateFormatParserFor raises Error both
// the old parser and the old name remain.
void TTableStruct::SetDatabaseType(std::string_view name) {
  if (name == database_type_) return;
  date_parser_ = DateFormatParserFor(name, locale_);
  database_type_ = name;
}

TFieldType TTableStruct::FieldType(const std::string& name) const {
  const auto it = field_types_.find(name);
  return it == field_types_.end() ? TFieldType::ftUnknown : it->second;
}

std::vector<std::string> TTableStruct::FieldTypeNames() const {
  std::vector<std::string> out;
  out.reserve(field_names_.size());
  for (const std::string& name : field_names_) {
    out.push_back(name + "=" + std::string(FieldTypeName(FieldType(name))));
  }
  return out;
}

bool TTableStruct::IsDateTimeField(const std::string& name) const {
  return IsDateTimeType(FieldType(name));
}

std::string TTableStruct::DateFormat(std::string_view field) const {
  for (const auto& [name, format] : date_formats_) {
    if (text::SameText(name, field)) return format;
  }
  return {};
}

// An existing entry keeps its place and its original spelling of the name; only the format
// changes, so names stay unique ignoring case.
void TTableStruct::SetDateFormat(std::string_view field, std::string_view format) {
  for (auto& [name, value] : date_formats_) {
    if (text::SameText(name, field)) {
      value = format;
      return;
    }
  }
  date_formats_.emplace_back(field, format);
}

bool TTableStruct::HasAutoDetectDateFormat() const {
  for (const auto& entry : date_formats_) {
    if (text::SameText(entry.second, kAutoDetect)) return true;
  }
  return false;
}

// A cannot-detect result, any format containing "EXCEL" and the two six-digit patterns give empty,
// meaning not a date column; the six-digit checks are exact and case-sensitive.
std::string TTableStruct::DateColumnFormat(const std::string& raw_format) const {
  if (text::SameText(raw_format, TDateFormatParser::kCannotDetectUpper)) return {};
  if (text::FindText(raw_format, "EXCEL") != std::string::npos) return {};
  // Six digits of a year and month or of a short date are more often plain numbers than dates.
  if (raw_format == "yyyymm" || raw_format == "yymmdd") return {};
  return date_parser_->TranslateFormatName(raw_format);
}

void TTableStruct::ReadSourceSampleForFieldTypes(const SampleRows& sample) {
  // ftString goes only to fields lacking a type, so an earlier type survives unless a rule below
  // overwrites it.
  for (const std::string& name : field_names_)
    field_types_.try_emplace(name, TFieldType::ftString);
  if (sample.empty()) return;
  const std::size_t column_count = sample.front().size();
  for (std::size_t i = 0; i < field_names_.size(); ++i) {
    const std::string& name = field_names_[i];
    if (i >= column_count) {
      throw Error(ColumnError("ReadSourceSampleForFieldTypes", name, i, column_count));
    }
    bool long_text = false;
    // One such cell is enough, and this test runs first, so that column is ftMemo even if its
    // other values look like dates or numbers.
    for (const auto& row : sample) {
      if (i < row.size() && text::CharCount(row[i]) >= 256) long_text = true;
    }
    if (long_text) {
      field_types_[name] = TFieldType::ftMemo;
      continue;
    }
    const std::string display = DateColumnFormat(date_parser_->DetectColumnRawFormat(sample, i));
    if (!display.empty()) {
      field_types_[name] = display.find("ff") != std::string::npos ? TFieldType::ftTimeStamp
                                                                   : TFieldType::ftDateTime;
      continue;
    }
    // Empty and "N/A" cells are skipped, so a column holding nothing else keeps its earlier type.
    // "42" gives ftInteger; "3000000000" fails the 32-bit test but passes IsInt64Text and gives
    // ftFloat.
    if (AllTestedValues(sample, i, [](const std::string& v) { return IsInt32Text(v); })) {
      field_types_[name] = TFieldType::ftInteger;
    } else if (AllTestedValues(sample, i, [this](const std::string& v) {
                 return StrToFloat(v, locale_).has_value() || IsInt64Text(v);
               })) {
      field_types_[name] = TFieldType::ftFloat;
    }
  }
}

void TTableStruct::ReadSourceSample(const SampleRows& sample) {
  if (field_names_.empty() || sample.empty()) return;
  const std::size_t column_count = sample.front().size();
  for (auto& [name, format] : date_formats_) {
    if (!text::SameText(format, kAutoDetect)) continue;
    // The date-format entry matched its name ignoring case, but this look-up needs the exact
    // spelling in field_names_.
    const std::size_t index = IndexOf(field_names_, name);
    // A field missing from the names has no column either; report it with index -1 the way a
    // failed position look-up reads.
    if (index == field_names_.size()) {
      throw Error("TTableStruct.ReadSourceSample, FieldName: " + name + " FieldIndex: -1 > " +
                  " Source Column Count: " + std::to_string(column_count) + " - 1");
    }
    if (index >= column_count) {
      throw Error(ColumnError("ReadSourceSample", name, index, column_count));
    }
    format = date_parser_->DetectColumnFormat(sample, index);
  }
}

void TTableStruct::ReadSourceSampleForToFile(const SampleRows& sample) {
  if (sample.empty()) return;
  // Both lists start over, dropping formats set by hand; this happens only when there is a sample.
  date_formats_.clear();
  numeric_fields_.clear();
  const std::size_t column_count = sample.front().size();
  for (std::size_t i = 0; i < field_names_.size(); ++i) {
    const std::string& name = field_names_[i];
    if (i >= column_count) {
      throw Error(ColumnError("ReadSourceSampleForToFile", name, i, column_count));
    }
    const std::string display = DateColumnFormat(date_parser_->DetectColumnRawFormat(sample, i));
    if (!display.empty()) {
      SetDateFormat(name, display);
    } else if (AllTestedValues(sample, i, [](const std::string& v) {
                 return StrToFloat(v, InvariantLocale()).has_value();
               })) {
      numeric_fields_.push_back(name);
    }
  }
}

}  // namespace vellutab
