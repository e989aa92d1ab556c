/*
 * Builds parameterised insert, update, upsert, truncate and delete statements for a TTableStruct
 * and converts the values bound to them. SetTableStruct must come first: it keeps the structure
 * and creates the database-kind helper that quotes names and makes placeholders. Prepare, run by
 * BuildSql, derives per-field parameter names, placeholders and number formats in field order,
 * plus date, numeric and LOB sets keyed by lower-cased name, which the builders and value helpers
 * then read.
 */
#include "database/sql/sql_creator.h"

#include <algorithm>

#include "database/db_helper.h"
#include "log/log.h"
#include "platform/error.h"
#include "platform/number_text.h"
#include "platform/text.h"
#include "valueparse/table_struct.h"
#include "valueparse/value_utils.h"

namespace vellutab {
namespace {

// Parameter names longer than this keep only their first 26 characters before a numeric suffix.
constexpr std::size_t kParamStem = 26;

std::string Lower(const std::string& s) {
  return text::LowerCase(s);
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) {
    s.replace(pos, from.size(), to);
  }
}

// The next candidate for a parameter name already given to an earlier field.
std::string NextCandidate(const std::string& name) {
  // Example: "amount" becomes "amount_1"; if that is taken too, "amount_1" becomes "amount_1_1",
  // since short names are only extended.
  if (name.size() <= kParamStem) return name + "_1";
  const std::string stem = name.substr(0, kParamStem);
  const std::string rest = name.substr(kParamStem);
  // A stem followed by "_" and one to nine digits gets that number plus one, so stem + "_1"
  // becomes stem + "_2"; the length cap keeps std::stol in range. Any other long name becomes stem
  // + "_1".
  if (rest.size() > 1 && rest[0] == '_' &&
      std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      rest.size() < 11) {
    return stem + "_" + std::to_string(std::stol(rest.substr(1)) + 1);
  }
  return stem + "_1";
}

}  // namespace

TSqlCreator::TSqlCreator() = default;
TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTableStruct(TTableStruct* table_struct) {
  table_struct_ = table_struct;
  helper_ = CreateByRole<TDBHelper>(table_struct->DatabaseType(), "DBHelper", "TDBHelper");
}

void TSqlCreator::Prepare() {
  BuildParamNames();
  ClassifyFields();
  // Resetting to nfUndefined makes ParseNumber detect each field's format again from its first
  // value after this Prepare.
  number_formats_.assign(table_struct_->FieldNames().size(), TNumberFormat::nfUndefined);
  BuildPlaceholders();
}

void TSqlCreator::BuildParamNames() {
  param_names_.clear();
  std::unordered_set<std::string> taken;
  for (const std::string& field : table_struct_->FieldNames()) {
    std::string name = SqlParamName(field);
    // Collisions are checked on lower-cased names, so no two parameter names differ only in case.
    while (taken.contains(Lower(name)))
      name = NextCandidate(name);
    taken.insert(Lower(name));
    param_names_.push_back(name);
  }
}

void TSqlCreator::ClassifyFields() {
  date_fields_.clear();
  numeric_fields_.clear();
  lob_fields_.clear();
  binary_lob_ = false;
  const auto& fields = table_struct_->FieldNames();
  // If any field carries a type, the types decide every field; otherwise dates come from date
  // formats, numbers from InitByFieldTypes' list or, when that is empty, the table structure, and
  // no field is a LOB.
  const bool typed = std::any_of(fields.begin(), fields.end(), [&](const std::string& f) {
    return table_struct_->HasFieldType(f);
  });
  if (typed) {
    for (const std::string& field : fields) {
      const TFieldType type = table_struct_->FieldType(field);
      if (IsDateTimeType(type)) {
        date_fields_.insert(Lower(field));
      } else if (IsNumericType(type)) {
        numeric_fields_.insert(Lower(field));
      } else if (IsLobType(type)) {
        lob_fields_.insert(Lower(field));
        if (IsBinaryLobType(type)) binary_lob_ = true;
      }
    }
    return;
  }
  for (const std::string& field : fields) {
    if (!table_struct_->DateFormat(field).empty()) date_fields_.insert(Lower(field));
  }
  const auto& numeric =
      typed_numeric_fields_.empty() ? table_struct_->NumericFields() : typed_numeric_fields_;
  for (const std::string& field : numeric)
    numeric_fields_.insert(Lower(field));
}

void TSqlCreator::BuildPlaceholders() {
  placeholders_.clear();
  const auto& fields = table_struct_->FieldNames();
  const auto& db_types = table_struct_->DbFieldTypes();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // A type list shorter than the field list leaves the later fields with an empty database type.
    const std::string db_type = i < db_types.size() ? db_types[i] : std::string();
    const std::string key = Lower(fields[i]);
    // Date fields and plain fields take the same placeholder form.
    placeholders_.push_back(lob_fields_.contains(key)
                                ? helper_->LobParamPlaceholder(param_names_[i], db_type)
                                : helper_->ParamPlaceholder(param_names_[i], db_type));
  }
}

std::string TSqlCreator::QualifiedTableName() const {
  const std::string schema(text::Trim(table_struct_->SchemaName));
  const std::string table = helper_->QuoteName(table_struct_->TableName);
  // The schema is trimmed before the emptiness test, so a blank schema gives just the quoted table
  // name; the table name is quoted as given.
  return schema.empty() ? table : helper_->QuoteName(schema) + "." + table;
}

std::string TSqlCreator::QuoteField(const std::string& name) const {
  return helper_->QuoteName(name);
}

std::string TSqlCreator::BuildSql() {
  Prepare();
  // Any load type other than update or upsert, including an empty one, gives an insert; an upsert
  // is built by the helper from the insert statement and UpdateKey.
  const std::string load_type = Lower(table_struct_->LoadType);
  if (load_type == "update") return BuildUpdate();
  if (load_type == "upsert") {
    return helper_->BuildUpsertSql(table_struct_->SchemaName, table_struct_->TableName,
                                   BuildInsert(), "", "", table_struct_->UpdateKey);
  }
  return BuildInsert();
}

std::string TSqlCreator::BuildInsert() const {
  std::string names;
  std::string values;
  const auto& fields = table_struct_->FieldNames();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) {
      names += ',';
      values += ',';
    }
    names += QuoteField(fields[i]);
    values += placeholders_[i];
  }
  return "insert into " + QualifiedTableName() + " (" + names + ") \r\n  values (" + values + ") ";
}

std::string TSqlCreator::BuildUpdate() const {
  std::string set;
  std::string condition;
  const auto& fields = table_struct_->FieldNames();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The field matching UpdateKey by text::SameText goes to the where clause instead of the set
    // list; with several matches the last wins, and with none there is no where clause.
    if (text::SameText(fields[i], table_struct_->UpdateKey)) {
      condition = "where " + QuoteField(fields[i]) + "=" + placeholders_[i] + " ";
      continue;
    }
    set += QuoteField(fields[i]) + "=" + placeholders_[i] + ",";
  }
  if (!set.empty()) set.pop_back();
  return "update " + QualifiedTableName() + " set " + set + "\r\n" + condition;
}

std::string TSqlCreator::BuildTruncate() const {
  return "truncate table " + QualifiedTableName();
}

std::string TSqlCreator::BuildDelete() const {
  return "delete from " + QualifiedTableName();
}

const std::string& TSqlCreator::ParamName(int index) const {
  // at() throws std::out_of_range for an index outside the field list, including a negative one.
  return param_names_.at(static_cast<std::size_t>(index));
}

std::size_t TSqlCreator::FieldCount() const {
  return table_struct_->FieldNames().size();
}

const std::string& TSqlCreator::FieldName(int index) const {
  return table_struct_->FieldNames().at(static_cast<std::size_t>(index));
}

TFieldType TSqlCreator::FieldType(int index) const {
  return table_struct_->FieldType(FieldName(index));
}

bool TSqlCreator::IsDateField(const std::string& name) const {
  return date_fields_.contains(Lower(name));
}

bool TSqlCreator::IsNumericField(const std::string& name) const {
  return numeric_fields_.contains(Lower(name));
}

bool TSqlCreator::IsNullText(const std::string& field, const std::string& value) const {
  const auto& null_ifs = table_struct_->NullIfs();
  const auto it = null_ifs.find(field);
  // An empty null-if text never matches; a non-empty one is compared with the value by
  // text::SameText.
  return it != null_ifs.end() && !it->second.empty() && text::SameText(it->second, value);
}

bool TSqlCreator::IsNullDate(std::string_view value) {
  static constexpr std::string_view kZeroDates[] = {
      "1899-12-31",          "1899-12-31 00:00:00",   "1900-01-01",
      "1900-01-01 00:00:00", "0000-00-00 00:00:00.0", "00-00-0000",
      "0/0/0 0:0:0.0"};
  // "null" must match exactly, "N/A" by text::SameText, and each zero date exactly as listed.
  return value.empty() || value == "null" || text::SameText(value, "N/A") ||
         std::find(std::begin(kZeroDates), std::end(kZeroDates), value) != std::end(kZeroDates);
}

const std::string& TSqlCreator::ConvertDate(const std::string& field,
                                            std::string_view value) const {
  return table_struct_->DateParser().ConvertValue(value, table_struct_->DateFormat(field));
}

std::optional<DateFields> TSqlCreator::DateFieldsOf(const std::string& field,
                                                    std::string_view value) const {
  const std::string& format = table_struct_->DateFormat(field);
  std::optional<DateFields> fields = table_struct_->DateParser().MatchDateFields(value, format);
  if (!fields || (!fields->has_date && !fields->has_time)) return std::nullopt;
  // Month 25 under "dd/mm/yyyy" is a wrong value, not a hint to read it the other way round.
  if (!IsValidDateTime(fields->parts)) {
    throw Error("'" + std::string(value) + "' does not fit the date format " + format);
  }
  return fields;
}

std::string TSqlCreator::ParseNumber(int index, std::string_view value, std::string_view style) {
  TNumberFormat& format = number_formats_.at(static_cast<std::size_t>(index));
  // The first value seen for a field fixes its number format until the next Prepare; later values
  // are normalised with it even if they would be detected differently.
  if (format == TNumberFormat::nfUndefined) {
    format = number_parser_.NumberFormatOf(value);
    GetLogger().Debug("In TSqlCreator.ParseNumber, " + FieldName(index) + " => " +
                      std::string(NumberFormatName(format)));
  }
  return number_parser_.NormalizeNumber(value, format, style);
}

std::string TSqlCreator::FillValue(const std::string& statement, int index,
                                   const std::string& value) {
  std::string result = statement;
  // Every occurrence of ":" plus the field's parameter name is replaced by the literal form of the
  // bound value.
  ReplaceAll(result, ":" + ParamName(index),
             TValueBinder::Literal(literal_binder_.Bind(index, value)));
  return result;
}

void TSqlCreator::ReadSourceSample(const std::vector<std::vector<std::string>>& rows) {
  // Only the date set is refreshed from the formats the sample produced; placeholders and the
  // numeric set keep what Prepare built.
  table_struct_->ReadSourceSampleForToFile(rows);
  date_fields_.clear();
  for (const auto& [field, format] : table_struct_->DateFormats()) {
    if (!format.empty()) date_fields_.insert(Lower(field));
  }
}

// Only numeric types are kept; the list takes effect at the next Prepare, and only when the table
// structure has no field types.
void TSqlCreator::InitByFieldTypes(const std::vector<std::pair<std::string, TFieldType>>& types) {
  typed_numeric_fields_.clear();
  for (const auto& [name, type] : types) {
    if (IsNumericType(type)) typed_numeric_fields_.push_back(name);
  }
}

}  // namespace vellutab
