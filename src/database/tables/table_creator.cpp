/*
 * Builds and runs the statements that create one table. The create-table statement comes from
 * TTableInfo, and one extra statement is made for each index that does not cover a primary-key
 * column. Subclasses adjust this through virtual hooks: type mapping, name limits, table suffix,
 * helper and the supported features; the Access creator is one such subclass. Execute first builds
 * the statements and then runs them through the executor. A separate source type map turns field
 * type names into Access column types for MapFields.
 */
#include "database/tables/table_creator.h"

#include <algorithm>
#include <random>
#include <unordered_set>

#include "database/sql_executor.h"
#include "log/log.h"
#include "platform/program_config.h"
#include "platform/text.h"

namespace vellutab {
namespace {

// The position moves past the inserted text, so the replacement is never scanned again.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) {
    s.replace(pos, from.size(), to);
  }
}

// "a,b" gives {"a", "b"} and "" gives {""}. At the last part, comma is npos, so substr takes the
// rest of the text.
std::vector<std::string> SplitColumns(const std::string& columns) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const auto comma = columns.find(',', start);
    out.push_back(columns.substr(start, comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// Keys are field type names in lower case without "ft"; "unknown" is the fallback that MapType
// tries last.
const std::vector<std::pair<std::string, std::string>>& AccessTypeList() {
  static const std::vector<std::pair<std::string, std::string>> kList = {
      {"integer", "integer"}, {"largeint", "number"},  {"bytes", "longbinary"},
      {"boolean", "yesno"},   {"string", "text(255)"}, {"datetime", "datetime"},
      {"date", "date"},       {"time", "time"},        {"timestamp", "timestamp"},
      {"float", "number"},    {"blob", "longbinary"},  {"widestring", "text(255)"},
      {"memo", "memo"},       {"unknown", "text(255)"}};
  return kList;
}

}  // namespace

// --- TTableCreator -------------------------------------------------------------------------------

void TTableCreator::AfterConstruction() {
  // The field types are set up before the configured default is read, so a non-empty
  // DefaultFieldType overrides the subclass default.
  InitFieldTypes();
  InitLobTypes();
  removed_1_ = {"\"", "[", "]"};
  removed_2_ = {"(", ")", "'", "#", "$"};
  replaced_ = {" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"};
  replaced_wide_ = {"\xEF\xBC\x88", "\xEF\xBC\x89"};  // full-width ( and )
  if (!ProgramConfig().DefaultFieldType.empty()) {
    default_field_type_ = ProgramConfig().DefaultFieldType;
  }
  helper_ = CreateHelper();
}

void TTableCreator::BeforeExecute() {}
void TTableCreator::AfterExecute() {}

// The schema is trimmed, and an empty schema leaves the table name unqualified.
std::string TTableCreator::GetTableName() {
  const std::string schema(text::Trim(table_info_->Schema));
  const std::string table = helper_->QuoteName(table_info_->TableName);
  return schema.empty() ? table : helper_->QuoteName(schema) + "." + table;
}

std::string TTableCreator::MapFieldType(const std::string& type) {
  return type;
}
std::string TTableCreator::GetTableSuffix() {
  return {};
}
bool TTableCreator::IndexNamesPerTable() {
  return true;
}
int TTableCreator::MaxTableNameLength() {
  return 255;
}
int TTableCreator::MaxFieldNameLength() {
  return 255;
}
std::string TTableCreator::AdjustName(const std::string& name) {
  return name;
}
bool TTableCreator::SupportsAutoIncrement() {
  return false;
}
bool TTableCreator::SupportsDefaultValue() {
  return true;
}
bool TTableCreator::SupportsNotNull() {
  return true;
}
bool TTableCreator::SupportsIndexes() {
  return true;
}

// Example: " [Sales Q1].Total " is trimmed, loses "[" and "]", then has the blank and "."
// replaced, giving "Sales_Q1_Total". After that the name is cut to max_length characters and
// passed to AdjustName.
std::string TTableCreator::CleanName(const std::string& name, int max_length) {
  std::string out(text::Trim(name));
  for (const auto& list : {removed_1_, removed_2_}) {
    for (const std::string& removed : list)
      ReplaceAll(out, removed, "");
  }
  // "<br/>" and "<br>" go before the single characters they contain.
  ReplaceAll(out, "<br/>", "_");
  ReplaceAll(out, "<br>", "_");
  for (const std::string& replaced : replaced_) {
    // Only single-character entries are replaced here, because the multi-character ones were
    // already handled above.
    if (replaced.size() == 1) ReplaceAll(out, replaced, "_");
  }
  for (const std::string& wide : replaced_wide_)
    ReplaceAll(out, wide, "_");
  // Length is counted in characters, not bytes, so a multibyte name is cut on a character
  // boundary.
  if (static_cast<int>(text::CharCount(out)) > max_length) {
    out = std::string(text::LeftChars(out, static_cast<std::size_t>(max_length)));
  }
  return AdjustName(out);
}

std::string TTableCreator::CleanTableName(const std::string& name) {
  return CleanName(name, MaxTableNameLength());
}

std::string TTableCreator::CleanFieldName(const std::string& name) {
  return CleanName(name, MaxFieldNameLength());
}

std::string TTableCreator::CheckName(const std::string& name, int max_length,
                                     const std::string& kind) {
  // A name that is too long gets only the length message; its characters are not checked.
  if (static_cast<int>(text::CharCount(name)) > max_length) {
    return kind + " Name length can not > " + std::to_string(max_length) + ".";
  }
  std::string found;
  // removed_1_ is not checked. Each entry found is added with a trailing blank, in list order, so
  // "a.b c" lists " " before ".".
  for (const auto& list : {removed_2_, replaced_}) {
    for (const std::string& entry : list) {
      if (name.find(entry) != std::string::npos) found += entry + " ";
    }
  }
  if (found.empty()) return {};
  return kind + " Name can not contain char \" " + found + " \".";
}

std::string TTableCreator::CheckTableName(const std::string& name) {
  return CheckName(name, MaxTableNameLength(), "Table");
}

std::string TTableCreator::CheckFieldName(const std::string& name) {
  return CheckName(name, MaxFieldNameLength(), "Field");
}

std::string TTableCreator::CheckIndexName(const std::string& name) {
  return CheckName(name, MaxFieldNameLength(), "Index");
}

void TTableCreator::BuildStatements() {
  // Keys are made not-null first, so BuildCreateTable writes the not-null clause for them.
  MakeKeysNotNull();
  BuildCreateTable();
  BuildIndexes();
}

void TTableCreator::MakeKeysNotNull() {
  TTableInfo& info = *table_info_;
  // Every earlier not-null flag is cleared. Only primary keys and the columns of single-column
  // unique indexes end up not null.
  info.NotNulls = TNameValueList();
  for (const std::string& field : info.FieldNames) {
    if (info.IsPrimaryKey(field)) info.SetNotNull(field, true);
  }
  for (const auto& [index, columns] : info.IndexColumns.Entries()) {
    // The columns text must hold no comma: "a,b" names two columns, so it is skipped.
    if (info.IndexKinds.Value(index) == "UNIQUE" && columns.find(',') == std::string::npos) {
      info.SetNotNull(columns, true);
    }
  }
}

void TTableCreator::BuildCreateTable() {
  const TTableInfo& info = *table_info_;
  statement_ = "create table " + GetTableName() + " (\r\n";
  std::string keys;
  for (const std::string& field : info.FieldNames) {
    field_info_.Name = field;
    field_info_.Type = info.FieldTypes.Value(field);
    // A field with no type entry gets default_field_type_.
    if (field_info_.Type.empty()) field_info_.Type = default_field_type_;
    field_info_.NotNull = info.IsNotNull(field);
    field_info_.PrimaryKey = info.IsPrimaryKey(field);
    field_info_.AutoIncrement = info.IsAutoIncrement(field);
    field_info_.DefaultValue = std::string(text::Trim(info.DefaultValues.Value(field)));
    // The per-field values are kept in field_info_ because GetDefaultClause and GetAutoIncClause
    // read the current field from there.
    std::string line = helper_->QuoteName(field) + " " + MapFieldType(field_info_.Type);
    if (!field_info_.DefaultValue.empty()) line += GetDefaultClause();
    if (field_info_.NotNull) line += " not null ";
    if (field_info_.AutoIncrement) line += GetAutoIncClause();
    statement_ += line + ",\r\n";
    if (field_info_.PrimaryKey) keys += helper_->QuoteName(field) + ",";
  }
  // The constraint is added only when no line already says PRIMARY KEY. Table "my table-1" gives
  // the constraint "pk_mytable_1", cut to the field name limit.
  if (!keys.empty() && text::UpperCase(statement_).find("PRIMARY KEY") == std::string::npos) {
    keys.pop_back();
    std::string constraint = "pk_" + info.TableName;
    std::erase(constraint, ' ');
    std::replace(constraint.begin(), constraint.end(), '-', '_');
    constraint =
        std::string(text::LeftChars(constraint, static_cast<std::size_t>(MaxFieldNameLength())));
    statement_ += "CONSTRAINT " + constraint + " PRIMARY KEY(" + keys + ")";
  } else {
    // Without the constraint, trimming removes the last "\r\n" so that the last column's trailing
    // comma can be dropped.
    statement_ = std::string(text::Trim(statement_));
    if (statement_.ends_with(',')) statement_.pop_back();
  }
  statement_ += "\r\n)" + GetTableSuffix();
}

void TTableCreator::BuildIndexes() {
  index_statements_.clear();
  const TTableInfo& info = *table_info_;
  std::unordered_set<std::string> used;
  // Random suffixes mean duplicate index names can differ from one run to the next.
  std::mt19937 random{std::random_device{}()};
  for (const auto& [index, columns] : info.IndexColumns.Entries()) {
    const std::vector<std::string> parts = SplitColumns(columns);
    // An index that uses any primary-key column gets no statement.
    if (std::any_of(parts.begin(), parts.end(),
                    [&](const std::string& c) { return info.IsPrimaryKey(c); })) {
      continue;
    }
    std::string name = index;
    std::erase(name, ' ');
    name = std::string(text::LeftChars(name, static_cast<std::size_t>(MaxFieldNameLength())));
    std::replace(name.begin(), name.end(), '.', '_');
    // On a clash the last three characters are replaced: "idx_name" becomes "idx_n_42", a random
    // number from 0 to 99. This repeats until the name is unused.
    while (name.size() > 3 && used.contains(name)) {
      name = name.substr(0, name.size() - 3) + "_" + std::to_string(random() % 100);
    }
    used.insert(name);
    std::string quoted;
    for (const std::string& column : parts) {
      if (!quoted.empty()) quoted += ',';
      quoted += helper_->QuoteName(column);
    }
    const bool unique = info.IndexKinds.Value(index) == "UNIQUE";
    index_statements_.push_back("create " + std::string(unique ? "unique " : "") + "index " + name +
                                " on " + GetTableName() + " (" + quoted + ")");
  }
}

// Reads the last built statements, so BuildStatements or Execute must run first.
std::string TTableCreator::GetSqlText() const {
  std::string text = statement_ + "\r\n";
  for (const std::string& index : index_statements_)
    text += index + "\r\n";
  return text;
}

bool TTableCreator::Execute() {
  BuildStatements();
  BeforeExecute();
  // Index statements run only after the table statement reports success; their own results are not
  // checked.
  const bool created = executor_->ExecuteScript(statement_);
  if (created) {
    for (const std::string& index : index_statements_)
      executor_->ExecuteScript(index);
  }
  AfterExecute();
  return created;
}

// --- TAccessTableCreator -------------------------------------------------------------------------

std::unique_ptr<TDBHelper> TAccessTableCreator::CreateHelper() {
  return std::make_unique<TAccessDBHelper>();
}

// Turns the Access display names into the type words used in statements. Any other type passes
// unchanged.
std::string TAccessTableCreator::MapFieldType(const std::string& type) {
  if (type == "Date/Time") return "DateTime";
  if (type == "AutoNumber") return "Counter";
  if (type == "Yes/No") return "YESNO";
  if (type == "OLE Object") return "LONGBINARY";
  return type;
}

void TAccessTableCreator::InitFieldTypes() {
  field_type_names_ = {"Text(255)", "Memo",       "Number", "Integer",
                       "DateTime",  "Date",       "Time",   "TimeStamp",
                       "Currency",  "AutoNumber", "YesNo",  "OLE Object"};
  default_field_type_ = "Text(255)";
}

void TAccessTableCreator::InitLobTypes() {
  lob_type_names_ = {"OLE Object", "Memo"};
}

// --- type maps -----------------------------------------------------------------------------------

void TSourceTypeMap::SelectDBType(const std::string& type_name) {
  // Only a type that normalizes to "Access" selects a list. For any other type, MapType returns
  // empty text.
  active_ = NormalizeDbType(type_name) == "Access" ? &AccessTypeList() : nullptr;
}

std::string TSourceTypeMap::MapType(const std::string& field_type_name) const {
  if (active_ == nullptr) return {};
  // Every "ft" is removed, not just a leading one: "ftFloat" becomes "float" and maps to "number".
  std::string key = text::LowerCase(field_type_name);
  ReplaceAll(key, "ft", "");
  // A name not in the list falls back to the "unknown" entry, "text(255)".
  for (const std::string& wanted : {key, std::string("unknown")}) {
    const auto it = std::find_if(active_->begin(), active_->end(),
                                 [&](const auto& entry) { return entry.first == wanted; });
    if (it != active_->end()) return it->second;
  }
  return {};
}

// Returns the fields in their order with mapped types, and logs both listings at debug level.
std::vector<std::pair<std::string, std::string>> MapFields(
    const std::vector<std::pair<std::string, std::string>>& fields, const std::string& dest_type) {
  TSourceTypeMap map;
  map.SelectDBType(dest_type);
  TLogger& log = GetLogger();
  const auto listing = [](const std::vector<std::pair<std::string, std::string>>& list) {
    std::string out;
    for (const auto& [name, type] : list)
      out += name + "=" + type + "\r\n";
    return out;
  };
  log.Debug("Source DB Type: Query");
  log.Debug(listing(fields));
  std::vector<std::pair<std::string, std::string>> mapped;
  mapped.reserve(fields.size());
  for (const auto& [name, type] : fields)
    mapped.emplace_back(name, map.MapType(type));
  log.Debug("Dest DB Type: " + dest_type);
  log.Debug(listing(mapped));
  return mapped;
}

void RegisterAccessTableCreator() {
  RegisterClass<TAccessTableCreator>(DbClassName("Access", "TableCreator"));
}

}  // namespace vellutab
