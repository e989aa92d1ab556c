/*
 * Reads table metadata through the connection's metadata views: column types with their sizes,
 * indexes and their columns, and the Access key guess. It also builds quoted names and simple
 * statements through the helper chosen by the connection's provider. SetConnection must come
 * first, since RequireConnection and Helper raise "no database connection is set" without it.
 * GetTableInfo reads columns, then indexes, then constraints; this order matters because the
 * Access constraint guess looks at the column names already read. TUniDBDictionary supplies the
 * database title and the table and view lists; the base versions raise "Abstract Error:
 * <class>.<method>".
 */
#include "database/dictionary.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>

#include "dac/uni_connection.h"
#include "dac/uni_meta_data.h"
#include "dac/uni_query.h"
#include "log/log.h"
#include "platform/error.h"
#include "platform/settings_store.h"
#include "platform/text.h"

namespace vellutab {
namespace {

bool IsOneOf(const std::string& value, std::initializer_list<std::string_view> names) {
  // The comparison is exact, so callers lowercase the type first; "VARCHAR" only matches once it
  // is "varchar".
  return std::find(names.begin(), names.end(), value) != names.end();
}

// The metadata of `kind` on `connection`, restricted to one table as every per-table kind is.
void OpenTableMetaData(TUniMetaData& meta, std::string_view kind, const std::string& schema,
                       const std::string& table) {
  meta.SetMetaDataKind(kind);
  meta.Restrictions().SetValue("TABLE_SCHEMA", schema);
  meta.Restrictions().SetValue("TABLE_NAME", table);
  meta.Open();
}

}  // namespace

TDBDictionary::TDBDictionary() = default;
TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::GetIndexes(const std::string& schema, const std::string& table,
                               TTableInfo& info) {
  // Index kinds are keyed by INDEX_NAME and read with normalised names, unlike the column pass
  // below.
  TUniMetaData indexes(&RequireConnection());
  OpenTableMetaData(indexes, "Indexes", NormalizeName(schema), NormalizeName(table));
  for (indexes.First(); !indexes.Eof(); indexes.Next()) {
    const bool unique = TextToBool(indexes.FieldByName("UNIQUE").AsString());
    info.IndexKinds.SetValue(indexes.FieldByName("INDEX_NAME").AsString(),
                             unique ? "UNIQUE" : "NON_UNIQUE");
  }

  // Columns are read with the names as the caller gave them, not normalised.
  TUniMetaData columns(&RequireConnection());
  OpenTableMetaData(columns, "IndexColumns", schema, table);
  for (columns.First(); !columns.Eof(); columns.Next()) {
    const std::string index = columns.FieldByName("INDEX_NAME").AsString();
    const std::string column = columns.FieldByName("COLUMN_NAME").AsString();
    const std::string joined = info.IndexColumns.Value(index);
    // Columns join in the order the rows arrive; rows "id" then "code" for one index give
    // "id,code".
    info.IndexColumns.SetValue(index, joined.empty() ? column : joined + "," + column);
  }
}

// The base records no constraints; the Access dictionary fills primary keys.
void TDBDictionary::GetConstraints(const std::string&, const std::string&, TTableInfo&) {}

std::string TDBDictionary::NormalizeName(const std::string& name) const {
  // The base keeps names exactly as given.
  return name;
}

std::string TDBDictionary::GetDatabaseTitle() {
  Abstract("GetDatabaseTitle");
}

std::vector<std::string> TDBDictionary::GetSchemas() {
  Abstract("GetSchemas");
}

std::string TDBDictionary::GetDefaultSchema() {
  Abstract("GetDefaultSchema");
}

std::vector<std::string> TDBDictionary::GetTables(const std::string&) {
  Abstract("GetTables");
}

std::vector<std::string> TDBDictionary::GetViews(const std::string&) {
  Abstract("GetViews");
}

TNameValueList TDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
  GetLogger().Info("TDBDictionary.GetDBFieldTypes: " + schema + "." + table);
  TUniMetaData meta(&RequireConnection());
  OpenTableMetaData(meta, "Columns", NormalizeName(schema), NormalizeName(table));
  TNameValueList types;
  for (meta.First(); !meta.Eof(); meta.Next()) {
    const std::string name = meta.FieldByName("COLUMN_NAME").AsString();
    const std::string type = text::LowerCase(meta.FieldByName("DATA_TYPE").AsString());
    std::string entry = type;
    // For example, DECIMAL with precision 10 and scale 2 gives "decimal(10,2)", VARCHAR of length
    // 50 gives "varchar(50)", and other types such as "integer" stay bare.
    if (IsOneOf(type, {"decimal", "numeric"})) {
      entry += "(" + meta.FieldByName("DATA_PRECISION").AsString() + "," +
               meta.FieldByName("DATA_SCALE").AsString() + ")";
    } else if (IsOneOf(type, {"varchar", "nvarchar", "char", "nchar", "vargraphic", "varbinary"})) {
      entry += "(" + meta.FieldByName("DATA_LENGTH").AsString() + ")";
    }
    types.SetValue(name, entry);
  }
  return types;
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const std::string& schema,
                                                        const std::string& table) {
  GetLogger().Info("TDBDictionary.GetTableInfo: " + schema + "." + table);
  // Columns go first because the Access GetConstraints looks for an "id" among info.FieldNames.
  auto info = std::make_unique<TTableInfo>(schema, table);
  ReadColumns(schema, table, *info);
  GetIndexes(schema, table, *info);
  GetConstraints(schema, table, *info);
  return info;
}

// Differs from GetDBFieldTypes in the variable-length types: more of them get a length, and an
// unlimited one (-1) is written MAX.
void TDBDictionary::ReadColumns(const std::string& schema, const std::string& table,
                                TTableInfo& info) {
  TUniMetaData meta(&RequireConnection());
  OpenTableMetaData(meta, "Columns", NormalizeName(schema), NormalizeName(table));
  for (meta.First(); !meta.Eof(); meta.Next()) {
    const std::string name = meta.FieldByName("COLUMN_NAME").AsString();
    const std::string type = text::LowerCase(meta.FieldByName("DATA_TYPE").AsString());
    std::string entry = type;
    if (IsOneOf(type, {"decimal", "numeric"})) {
      entry += "(" + meta.FieldByName("DATA_PRECISION").AsString() + "," +
               meta.FieldByName("DATA_SCALE").AsString() + ")";
    } else if (IsOneOf(type, {"varchar", "nvarchar", "varchar2", "nvarchar2", "vargraphic",
                              "varbinary"})) {
      const std::string length = meta.FieldByName("DATA_LENGTH").AsString();
      // An unlimited length of -1 gives "nvarchar(MAX)"; other lengths are copied as they are.
      entry += "(" + (length == "-1" ? std::string("MAX") : length) + ")";
    } else if (IsOneOf(type, {"char", "nchar"})) {
      entry += "(" + meta.FieldByName("DATA_LENGTH").AsString() + ")";
    }
    info.FieldNames.push_back(name);
    info.FieldTypes.SetValue(name, entry);
    // A column reported NULLABLE "0" is stored as "-1" (not null); every other value is stored as
    // "0".
    info.NotNulls.SetValue(name, meta.FieldByName("NULLABLE").AsString() == "0" ? "-1" : "0");
    info.DefaultValues.SetValue(name, meta.FieldByName("DEFAULT_VALUE").AsString());
  }
}

std::vector<std::string> TDBDictionary::GetUniqueKeyColumns(const std::string& schema,
                                                            const std::string& table) {
  TTableInfo info(schema, table);
  GetIndexes(schema, table, info);
  std::vector<std::string> columns;
  for (const auto& [index, kind] : info.IndexKinds.Entries()) {
    // Only unique indexes count, and of those only single-column ones; an index on "a,b" is
    // skipped and one on "code" adds "code".
    if (kind != "UNIQUE") continue;
    const std::string joined = info.IndexColumns.Value(index);
    if (joined.find(',') == std::string::npos) columns.push_back(joined);
  }
  return columns;
}

std::string TDBDictionary::GetDropTableSql(const std::string& schema, const std::string& table) {
  // The name is quoted by the helper, so on Access this gives "drop table [Orders]".
  return "drop table " + QualifiedName(schema, table);
}

void TDBDictionary::SetConnection(TUniConnection* connection) {
  connection_ = connection;
  // The old helper goes first, so a null connection leaves no helper and Helper() then raises. If
  // CreateByRole raises for an unregistered provider, the connection stays set with no helper.
  helper_.reset();
  if (connection_ != nullptr) {
    // The provider picks the registry key; "Access" leads to "UAccessDBHelper.TAccessDBHelper".
    helper_ = CreateByRole<TDBHelper>(connection_->ProviderName(), "DBHelper", "TDBHelper");
  }
}

TDBHelper& TDBDictionary::Helper() const {
  if (!helper_) throw Error(std::string(ClassName()) + ": no database connection is set");
  return *helper_;
}

std::string TDBDictionary::QualifiedName(const std::string& schema,
                                         const std::string& table) const {
  const std::string trimmed_schema(text::Trim(schema));
  // On Access, schema "" and table " Orders " give "[Orders]", and schema "s" gives
  // "[s].[Orders]".
  const std::string name = Helper().QuoteName(std::string(text::Trim(table)));
  return trimmed_schema.empty() ? name : Helper().QuoteName(trimmed_schema) + "." + name;
}

std::string TDBDictionary::SelectAllSql(const std::string& schema, const std::string& table) const {
  return "select * from " + QualifiedName(schema, table);
}

std::string TDBDictionary::SelectCountSql(const std::string& schema,
                                          const std::string& table) const {
  return "select count(1) from " + QualifiedName(schema, table);
}

// A failure is not raised: callers use an empty list to mean "no such table" without a message.
std::vector<std::string> TDBDictionary::GetFieldNames(const std::string& schema,
                                                      const std::string& table) {
  // "where 1=0" fetches no rows, only the column names.
  const std::string statement = SelectAllSql(schema, table) + " where 1=0";
  std::vector<std::string> names;
  try {
    TUniQuery query(&RequireConnection());
    query.SetUniDirectional(true);
    query.SetFetchRows(1);
    query.SetQueryRecCount(false);
    query.SetSQL(statement);
    query.Open();
    names = query.FieldNames();
    query.Close();
  } catch (const std::exception&) {
    // Any std::exception, including a missing connection, ends in an empty list; the statement is
    // logged either way.
    names.clear();
  }
  GetLogger().Info("TDBDictionary.GetFieldNames: " + statement);
  return names;
}

bool TDBDictionary::SupportsSchemas() const {
  if (connection_ == nullptr) return false;
  // The provider is lowercased and must equal "access", "sqlite" or "dbf" exactly to report no
  // schemas; with no connection the answer is false.
  const std::string provider = text::LowerCase(connection_->ProviderName());
  return !IsOneOf(provider, {"access", "sqlite", "dbf"});
}

std::string TDBDictionary::DatabaseName() const {
  return RequireConnection().Database();
}

// The helper family allows a record count for every statement on every kind this program
// reaches; the check needs a connection like the helper's would.
bool TDBDictionary::QueryRecCountAllowed(const std::string& statement) const {
  return Helper().CanQueryRecCount(RequireConnection(), statement);
}

TUniConnection& TDBDictionary::RequireConnection() const {
  if (connection_ == nullptr) {
    throw Error(std::string(ClassName()) + ": no database connection is set");
  }
  return *connection_;
}

void TDBDictionary::Abstract(std::string_view operation) const {
  // ClassName is virtual, so the message names the runtime class, as in "Abstract Error:
  // TAccessDBDictionary.GetSchemas".
  throw Error("Abstract Error: " + std::string(ClassName()) + "." + std::string(operation));
}

std::string TUniDBDictionary::GetDatabaseTitle() {
  return GetConnectionTitle(RequireConnection());
}

std::vector<std::string> TUniDBDictionary::GetTables(const std::string& schema) {
  return ObjectNames(schema, "TABLE");
}

std::vector<std::string> TUniDBDictionary::GetViews(const std::string& schema) {
  return ObjectNames(schema, "VIEW");
}

std::vector<std::string> TUniDBDictionary::ObjectNames(const std::string& schema,
                                                       const std::string& kind) {
  TUniConnection& connection = RequireConnection();
  TUniMetaData meta(&connection);
  meta.SetMetaDataKind("Tables");
  // The listing is limited to the connection's database, the normalised schema, and the type
  // "TABLE" or "VIEW" the caller passes.
  meta.Restrictions().SetValue("TABLE_CATALOG", connection.Database());
  meta.Restrictions().SetValue("TABLE_SCHEMA", NormalizeName(schema));
  meta.Restrictions().SetValue("TABLE_TYPE", kind);
  meta.Open();
  std::vector<std::string> names;
  for (meta.First(); !meta.Eof(); meta.Next())
    names.push_back(meta.FieldByName("TABLE_NAME").AsString());
  return names;
}

// Tables made by hand often carry an "id" column that is their key whatever the indexes say, so
// that guess wins; only without one are the row-identifying columns asked for, and the one
// standing first in the table is taken.
void TAccessDBDictionary::GetConstraints(const std::string& schema, const std::string& table,
                                         TTableInfo& info) {
  GetLogger().Info("TAccessDBDictionary.GetConstraints: " + schema + "." + table);
  // SameText also matches "ID" or "Id", and only the first such column is taken. When this is
  // called outside GetTableInfo with no columns read, no "id" is found.
  const auto id = std::find_if(info.FieldNames.begin(), info.FieldNames.end(),
                               [](const std::string& name) { return text::SameText(name, "id"); });
  if (id != info.FieldNames.end()) {
    info.PrimaryKeys.SetValue(*id, "-1");
    GetLogger().Info("TAccessDBDictionary.GetConstraints: guess pk is id column.");
    return;
  }

  TUniMetaData meta(&RequireConnection());
  // The schema and table are passed here as given, not normalised.
  OpenTableMetaData(meta, "SpecialColumns", schema, table);
  bool first = true;
  std::int64_t smallest = 0;
  for (meta.First(); !meta.Eof(); meta.Next()) {
    const std::string column = meta.FieldByName("COLUMN_NAME").AsString();
    const std::int64_t position = meta.FieldByName("COLUMN_POSITION").AsInteger();
    // A row is marked "-1" when its position is lower than that of every earlier row. For rows at
    // positions 1 and then 3, only the first is marked.
    if (first || position < smallest) {
      info.PrimaryKeys.SetValue(column, "-1");
      smallest = position;
      first = false;
    }
  }
}

void RegisterAccessDictionaryClasses() {
  // Registers the dictionary under "UAccessDBDictionary.TAccessDBDictionary".
  RegisterClass<TAccessDBDictionary>(DbClassName("Access", "DBDictionary"));
}

}  // namespace vellutab
