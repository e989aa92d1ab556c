#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "contracts/field_type.h"
#include "platform/locale_settings.h"
#include "platform/text.h"
#include "valueparse/date_format_parser.h"

namespace vellutab {

// The structure of a table: field names in order, a field type and a date format per field, and
// the date parser of its database type. Also decides field types and date formats from a sample
// of source rows, where field i belongs to sample column i.
class TTableStruct {
 public:
  static constexpr std::string_view kAutoDetect = "auto detect";

  explicit TTableStruct(const LocaleSettings& locale = CurrentLocale());
  virtual ~TTableStruct() = default;
  TTableStruct(const TTableStruct&) = delete;
  TTableStruct& operator=(const TTableStruct&) = delete;

  // Empties every list and the type dictionary, clears the texts and sets the load type to
  // "Replace". The database type and the date parser stay.
  void Clear();

  const std::string& DatabaseType() const { return database_type_; }
  // A different name replaces the date parser: the parser class of that database type, or the
  // base parser for the empty name. Raises Error when the type has no parser class.
  void SetDatabaseType(std::string_view name);

  const std::vector<std::string>& FieldNames() const { return field_names_; }
  void SetFieldNames(const std::vector<std::string>& names) { field_names_ = names; }

  // Field types; a field without an entry is ftUnknown.
  TFieldType FieldType(const std::string& name) const;
  bool HasFieldType(const std::string& name) const { return field_types_.contains(name); }
  void SetFieldType(const std::string& name, TFieldType type) { field_types_[name] = type; }
  // "name=ftType" for every field in field order.
  std::vector<std::string> FieldTypeNames() const;
  bool IsDateTimeField(const std::string& name) const;

  // Date formats in the order they were set, field names compared without regard to case.
  const std::vector<std::pair<std::string, std::string>>& DateFormats() const {
    return date_formats_;
  }
  // The field's date format; empty when it has none.
  std::string DateFormat(std::string_view field) const;
  void SetDateFormat(std::string_view field, std::string_view format);
  // Some field's date format is "auto detect" (any letter case).
  bool HasAutoDetectDateFormat() const;

  // Fields whose sample values are all numbers (set by ReadSourceSampleForToFile).
  const std::vector<std::string>& NumericFields() const { return numeric_fields_; }

  TDateFormatParser& DateParser() { return *date_parser_; }

  // What the database layer keeps with the structure.
  std::vector<std::string>& DbFieldTypes() { return db_field_types_; }
  std::unordered_map<std::string, std::string>& NullIfs() { return null_ifs_; }
  std::string SchemaName;
  std::string TableName;
  std::string LoadType = "Replace";
  std::string UpdateKey;

  // Gives every field a type from the sample: ftMemo for a text of 256 characters or more, then
  // ftDateTime/ftTimeStamp for a date column, ftInteger, ftFloat, else ftString. Raises Error
  // when a field has no sample column.
  void ReadSourceSampleForFieldTypes(const SampleRows& sample);
  // Replaces every "auto detect" date format by the format detected from the field's column;
  // formats chosen by the user stay. Raises Error when such a field has no sample column.
  void ReadSourceSample(const SampleRows& sample);
  // For file output: sets the date format of every date column and lists the numeric fields.
  // Raises Error when a field has no sample column.
  void ReadSourceSampleForToFile(const SampleRows& sample);

 private:
  // The display name of a detected table format that makes a date column, or empty.
  std::string DateColumnFormat(const std::string& raw_format) const;

  LocaleSettings locale_;
  std::string database_type_;
  std::unique_ptr<TDateFormatParser> date_parser_;
  std::vector<std::string> field_names_;
  std::unordered_map<std::string, TFieldType> field_types_;
  std::vector<std::pair<std::string, std::string>> date_formats_;
  std::vector<std::string> numeric_fields_;
  std::vector<std::string> db_field_types_;
  std::unordered_map<std::string, std::string> null_ifs_;
};

// True when every sample text of `column` that is neither empty nor "N/A" passes `test`, and at
// least one was tested.
template <typename Test>
bool AllTestedValues(const SampleRows& sample, std::size_t column, Test test) {
  bool tested = false;
  for (const auto& row : sample) {
    if (column >= row.size()) continue;
    const std::string& value = row[column];
    if (value.empty() || text::SameText(value, "N/A")) continue;
    if (!test(value)) return false;
    tested = true;
  }
  return tested;
}

// Whole decimal numbers of the given range: blanks around, optional sign, digits only.
bool IsInt32Text(std::string_view text);
bool IsInt64Text(std::string_view text);

}  // namespace vellutab
