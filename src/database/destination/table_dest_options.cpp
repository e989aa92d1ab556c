/*
 * Implements the "Table" destination options: it reads and writes their session section, checks
 * the chosen names, fills the table structure from the target database, and picks the writer.
 * Loaded drives the setup for a run. It resets the structure, refuses bad names, reads the table's
 * columns through FillStruct, and then lays the user's field list, date formats and null-if values
 * over them. CreateWriters must run before PrepareWriter, because PrepareWriter dereferences the
 * writers it made; FreeWriters releases them.
 */
#include "database/destination/table_dest_options.h"

#include "dac/uni_connection.h"
#include "dac/uni_query.h"
#include "database/factory/db_factories.h"
#include "log/log.h"
#include "model/session_values.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "valueparse/date_format_matcher.h"
#include "valueparse/value_utils.h"

namespace vellutab {

namespace {

// The format SetDefaultFieldFormats gives every column of the table.
constexpr const char* kAutoDetect = "auto detect";

std::string Trimmed(const std::string& value) {
  return std::string(text::Trim(value));
}

// Names from session files end up between brackets in statements: one that holds a bracket or a
// control character could change what a statement does, so it is refused.
void CheckIdentifier(const std::string& what, const std::string& name) {
  // Reading bytes as unsigned lets non-ASCII bytes (0x80 and up) pass. Only brackets, codes below
  // 0x20 and 0x7F are refused, so "Order]s" raises.
  for (unsigned char c : name) {
    if (c == '[' || c == ']' || c < 0x20 || c == 0x7F) {
      throw Error("The " + what + " \"" + name +
                  "\" holds a character a name may not hold ([, ] or a control character).");
    }
  }
}

}  // namespace

TTableDestOptions::TTableDestOptions() {
  // The structure gets its database type before the date matcher is built over it.
  Structure.SetDatabaseType(TargetConvertFactory().GetDBType());
  SchemaOptions.Schema = TargetDBFactory().GetDictionary().GetDefaultSchema();
  DateMatcher = std::make_unique<TTableDateFormatMatcher>(Structure);
}

TTableDestOptions::~TTableDestOptions() = default;

std::string TTableDestOptions::FieldDbType(const std::string& field) {
  // Entries are "name=type" and are split at the first "=", with the name compared by SameText.
  // For example, "Price=decimal(10,2)" gives "decimal(10,2)" for "price"; a field without an entry
  // gives "".
  for (const std::string& entry : Structure.DbFieldTypes()) {
    std::size_t equals = entry.find('=');
    if (equals != std::string::npos && text::SameText(entry.substr(0, equals), field)) {
      return entry.substr(equals + 1);
    }
  }
  return {};
}

void TTableDestOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  SchemaOptions.SaveToFile(ini, section);
  TableOptions.SaveToFile(ini, section);
  std::vector<TFieldMapEntry> entries;
  for (const std::string& field : DestFields)
    entries.push_back({field, FieldDbType(field), FieldFormat(field), FieldNullIf(field)});
  ini.WriteString(section, "DestFields", FormatDestFields(entries));
}

void TTableDestOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  SchemaOptions.LoadFromFile(ini, section);
  TableOptions.LoadFromFile(ini, section);
  // After a load, both option sets carry the same schema.
  TableOptions.Schema = SchemaOptions.Schema;
  std::string value = ini.ReadString(section, "DestFields", "");
  // "Fields" is read only when "DestFields" is missing or empty.
  if (value.empty()) value = ini.ReadString(section, "Fields", "");
  ClearFields();
  for (const TFieldMapEntry& entry : ParseDestFields(value))
    AddField(entry.Name, entry.Format, entry.NullIf, false, true);
}

bool TTableDestOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = dynamic_cast<const TTableDestOptions*>(&other);
  // Options of another kind are never the same; the base comparison runs only after both option
  // groups match.
  return o != nullptr && SchemaOptions.SameAs(o->SchemaOptions) &&
         TableOptions.SameAs(o->TableOptions) && TDestOptions::SameAs(other);
}

void TTableDestOptions::FillStruct() {
  TDBDictionary& dictionary = TargetDBFactory().GetDictionary();
  GetLogger().Info("TDBTableStruct.FillStruct, DBType: " + Structure.DatabaseType());
  // The type list is cleared first so that columns of a former table do not linger.
  Structure.DbFieldTypes().clear();
  const TNameValueList types =
      dictionary.GetDBFieldTypes(Structure.SchemaName, Structure.TableName);
  for (const auto& [name, type] : types.Entries())
    Structure.DbFieldTypes().push_back(name + "=" + type);
  GetLogger().Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + Structure.SchemaName + "." +
                   Structure.TableName);
  // "where 1=0" returns no rows but still yields the column list. A one-way cursor, one fetched
  // row and no record count keep this open cheap.
  const std::string sql = "select * from " +
                          dictionary.QualifiedName(Structure.SchemaName, Structure.TableName) +
                          " where 1=0";
  TUniQuery query(&TargetDBFactory().GetConnection());
  query.SetUniDirectional(true);
  query.SetFetchRows(1);
  query.SetQueryRecCount(false);
  query.SetSQL(sql);
  query.Open();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < query.FieldCount(); ++i) {
    TUniField& field = query.Fields(i);
    names.push_back(field.FieldName());
    Structure.SetFieldType(field.FieldName(), field.DataType());
  }
  query.Close();
  // The query's column names, in table order, replace the structure's field names; DestFields may
  // replace them again in Loaded.
  Structure.SetFieldNames(names);
  GetLogger().Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

void TTableDestOptions::Loaded() {
  // The reset comes first, so an empty destination table leaves a cleared structure with load type
  // "Replace" and never touches the database.
  Structure.Clear();
  Structure.LoadType = "Replace";
  Structure.SchemaName.clear();
  Structure.TableName.clear();
  Structure.UpdateKey.clear();
  if (Trimmed(TableOptions.DestTable).empty()) return;
  CheckIdentifier("table name", TableOptions.DestTable);
  // Every name is checked before any statement is built from it; an empty schema passes.
  CheckIdentifier("schema name", SchemaOptions.Schema);
  CheckIdentifier("update key", TableOptions.UpdateKey);
  for (const std::string& field : DestFields)
    CheckIdentifier("field name", field);
  Structure.SchemaName = SchemaOptions.Schema;
  Structure.TableName = TableOptions.DestTable;
  Structure.LoadType = TableOptions.LoadType;
  Structure.UpdateKey = TableOptions.UpdateKey;
  FillStruct();
  // Only a non-empty user field list replaces the table's columns, and the formats and null-if
  // values are applied only in that case.
  if (!DestFields.empty()) {
    Structure.SetFieldNames(DestFields);
    for (const auto& [field, format] : FieldFormats)
      Structure.SetDateFormat(field, format);
    for (const auto& [field, null_if] : FieldNullIfs)
      Structure.NullIfs()[field] = null_if;
  }
}

std::string TTableDestOptions::Description() {
  std::string text = TDestOptions::Description() + "\r\nDest Field Types:";
  // Each structure field is listed with its type name, and then the raw "name=type" entries
  // follow, one per "\r\n" line.
  for (const std::string& field : Structure.FieldNames())
    text += "\r\n" + field + "=" + std::string(FieldTypeName(Structure.FieldType(field)));
  text += "\r\nDest All Field DB Type:";
  for (const std::string& entry : Structure.DbFieldTypes())
    text += "\r\n" + entry;
  return text;
}

void TTableDestOptions::CreateWriters() {
  db_writer_ = TargetConvertFactory().CreateWriter();
  sql_writer_ = std::make_unique<TSqlWriter>();
}

void TTableDestOptions::FreeWriters() {
  TDestOptions::FreeWriters();
  db_writer_.reset();
  sql_writer_.reset();
}

void TTableDestOptions::PrepareWriter() {
  // A SQL file name takes precedence over the database, and the file gets the SqlToSqlEncoding
  // encoding.
  if (!TableOptions.SaveToSqlFile.empty()) {
    sql_writer_->SetFileName(TableOptions.SaveToSqlFile);
    sql_writer_->SetEncoding(TableOptions.SqlToSqlEncoding);
    sql_writer_->SetTableStruct(&Structure);
    DataWriter = sql_writer_.get();
  } else {
    db_writer_->SetTableStruct(&Structure);
    DataWriter = db_writer_.get();
  }
}

std::string TTableDestOptions::DestDescription() {
  std::string table = Trimmed(TableOptions.DestTable);
  std::string schema = Trimmed(SchemaOptions.Schema);
  // The names are trimmed but not bracketed, so schema " dbo " and table "Orders" give "Table:
  // dbo.Orders".
  if (!schema.empty()) table = schema + "." + table;
  return "DB: " + TargetDBFactory().GetDictionary().GetDatabaseTitle() + ", Table: " + table;
}

std::string TTableDestOptions::DestName() {
  return Trimmed(TableOptions.DestTable);
}

void TTableDestOptions::SetDefaultFieldFormats() {
  // The field list is replaced by every structure column, each with "auto detect" and an empty
  // null-if.
  ClearFields();
  for (const std::string& field : Structure.FieldNames())
    AddField(field, kAutoDetect, "", false, false);
}

void RegisterTableDestClasses() {
  RegisterClass<TTableDestOptions>("TableDestOptions");
}

}  // namespace vellutab
