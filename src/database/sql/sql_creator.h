#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "contracts/field_type.h"
#include "database/sql/value_binder.h"
#include "valueparse/date_format_parser.h"
#include "valueparse/number_format_parser.h"

namespace vellutab {

class TTableStruct;
class TDBHelper;

// Turns a destination table structure into the statements that write its rows (insert, update,
// truncate, delete), their parameter names and placeholders, and the SQL literal of a value.
class TSqlCreator {
 public:
  TSqlCreator();
  virtual ~TSqlCreator();
  TSqlCreator(const TSqlCreator&) = delete;
  TSqlCreator& operator=(const TSqlCreator&) = delete;

  // Keeps the structure (not owned) and creates the helper of its database type.
  void SetTableStruct(TTableStruct* table_struct);
  // Parameter names, field classes, number formats (reset) and placeholders, from the structure.
  void Prepare();
  std::string QualifiedTableName() const;
  std::string QuoteField(const std::string& name) const;
  // Prepare, then the statement of the load type: update for "update", the helper's upsert for
  // "upsert", the insert statement otherwise (letter case ignored).
  std::string BuildSql();
  std::string BuildInsert() const;
  std::string BuildUpdate() const;
  std::string BuildTruncate() const;
  std::string BuildDelete() const;
  const std::string& ParamName(int index) const;
  std::size_t FieldCount() const;
  const std::string& FieldName(int index) const;
  TFieldType FieldType(int index) const;
  bool HasLobFields() const { return !lob_fields_.empty(); }
  bool HasBinaryLob() const { return binary_lob_; }
  bool IsDateField(const std::string& name) const;
  bool IsNumericField(const std::string& name) const;
  // The value equals the field's NULLIF text, letter case ignored.
  bool IsNullText(const std::string& field, const std::string& value) const;
  // Empty, "null", "N/A" (any case) or one of the zero-date texts.
  static bool IsNullDate(std::string_view value);
  // The value rewritten by the structure's date parser from the field's date format; valid until
  // the next conversion.
  const std::string& ConvertDate(const std::string& field, std::string_view value) const;
  // The date and time fields of a value under the field's date format, when the format fixes
  // their order (so the database cannot read day and month the other way round); nothing when
  // the value does not fit the format, which leaves it to ConvertDate. Raises Error naming the
  // value and the format when the fields form no date (month 25 under "dd/mm/yyyy").
  std::optional<DateFields> DateFieldsOf(const std::string& field, std::string_view value) const;
  // The value in field `index`'s number notation (detected at its first value and kept for the
  // run) rewritten as a plain number; `style` "SQL" for literals, "DB" for bound parameters.
  std::string ParseNumber(int index, std::string_view value, std::string_view style);
  // The statement with field `index`'s placeholder replaced by the literal of `value`, as the
  // value binder reads it for literals. A numeric value that is no number raises, so a row can
  // never change what the statement does.
  std::string FillValue(const std::string& statement, int index, const std::string& value);
  // For SQL files: the structure detects date formats and numeric fields from the sample.
  void ReadSourceSample(const std::vector<std::vector<std::string>>& rows);
  // For SQL files: the numeric fields by the types of a field-type map.
  void InitByFieldTypes(const std::vector<std::pair<std::string, TFieldType>>& types);

  TDBHelper& Helper() const { return *helper_; }

 private:
  void BuildParamNames();
  void ClassifyFields();
  void BuildPlaceholders();

  bool binary_lob_ = false;
  std::vector<std::string> param_names_;
  std::unordered_set<std::string> date_fields_;     // lower-cased names
  std::unordered_set<std::string> numeric_fields_;  // lower-cased names
  std::unordered_set<std::string> lob_fields_;      // lower-cased names
  std::vector<std::string> placeholders_;
  TNumberFormatParser number_parser_;
  std::vector<TNumberFormat> number_formats_;
  std::vector<std::string> typed_numeric_fields_;
  TTableStruct* table_struct_ = nullptr;
  std::unique_ptr<TDBHelper> helper_;
  TValueBinder literal_binder_{*this, kLiteralRules};
};

}  // namespace vellutab
