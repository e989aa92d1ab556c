/*
 * Supplies the default answers of the database helper family, the Access helper that overrides
 * some of them, and the naming and registration of helper classes by database kind. The base
 * defaults are plain: names are left unquoted, placeholders are ":" + name, a transaction is used
 * with a commit every 1000 rows, and there is no date keyword and no test statement. DbClassName
 * builds registry keys from NormalizeDbType, and RegisterAccessHelperClasses uses it to register
 * TAccessDBHelper.
 */
#include "database/db_helper.h"

#include "platform/error.h"
#include "platform/text.h"

namespace vellutab {

std::string TDBHelper::QuoteName(const std::string& name) const {
  return name;
}

std::string TDBHelper::QuoteString(const std::string& text) const {
  std::string out;
  // The reserve is only a lower bound; each quote adds one more character.
  out.reserve(text.size());
  for (const char c : text) {
    out += c;
    // For example, O'Brien becomes O''Brien, with no surrounding quotes added.
    if (c == '\'') out += '\'';
  }
  return out;
}

bool TDBHelper::UseTransaction() const {
  return true;
}

int TDBHelper::CommitInterval() const {
  return 1000;
}

std::string TDBHelper::BuildUpsertSql(const std::string&, const std::string&, const std::string&,
                                      const std::string&, const std::string&, const std::string&) {
  // The message uses the runtime class name, so it names the kind that has no upsert.
  throw Error("Abstract Error: " + std::string(ClassName()) + ".BuildUpsertSql");
}

std::string TDBHelper::ParamPlaceholder(const std::string& name, const std::string&) const {
  return ":" + name;
}

std::string TDBHelper::LobParamPlaceholder(const std::string& name, const std::string&) const {
  return ":" + name;
}

std::string TDBHelper::CurrentDateKeyword() const {
  return {};
}

std::string TDBHelper::GetStringToDateFunction(const std::string&) const {
  // Only kinds whose NeedsStringToDate is true must override this; the others get an empty
  // function name.
  if (NeedsStringToDate()) {
    throw Error("Class: " + std::string(ClassName()) + " Should implement GetStringToDateFunction");
  }
  return {};
}

std::string TDBHelper::GetTestSql() const {
  return {};
}

bool TDBHelper::CanQueryRecCount(const TUniConnection&, const std::string&) const {
  return true;
}

std::string TDBHelper::SelectTop(const std::string& statement, int) const {
  return statement;
}

std::string TDBHelper::BlobTypeName() const {
  return "BLOB";
}

std::string TDBHelper::ClobTypeName() const {
  return "CLOB";
}

std::string TAccessDBHelper::QuoteName(const std::string& name) const {
  // Any "[" anywhere leaves the name unchanged, so "Orders" becomes "[Orders]" while "[Orders]"
  // and "a.[b]" stay as given.
  return name.find('[') != std::string::npos ? name : "[" + name + "]";
}

std::string TAccessDBHelper::BuildUpsertSql(const std::string&, const std::string&,
                                            const std::string&, const std::string&,
                                            const std::string&, const std::string&) {
  throw Error("Abstract Error: TAccessDBHelper.BuildUpsertSql");
}

std::string TAccessDBHelper::SelectTop(const std::string& statement, int count) const {
  const auto select = text::FindText(statement, "select");
  // The rest starts right after the six letters, so the blank before the columns comes from the
  // statement; any text before "select" is dropped.
  const std::string rest = select == std::string::npos ? statement : statement.substr(select + 6);
  // For example, "select a from t" with count 5 gives "select top 5 a from t".
  return "select top " + std::to_string(count) + rest;
}

std::string NormalizeDbType(const std::string& type_name) {
  const std::string lowered = text::LowerCase(type_name);
  // The checks run in this order and the first match wins; "ODBC SQL Server" gives "MsSql", and
  // "Access" is returned unchanged.
  if (lowered.find("postgres") != std::string::npos) return "Postgres";
  if (lowered.find("sql server") != std::string::npos) return "MsSql";
  if (lowered.find("mysql") != std::string::npos) return "Mysql";
  if (lowered.find("sqlite") != std::string::npos) return "Sqlite";
  if (lowered.find("dbf") != std::string::npos) return "DBF";
  return type_name;
}

std::string DbClassName(const std::string& type_name, const std::string& role) {
  const std::string type = NormalizeDbType(type_name);
  // For example, ("Access", "DBHelper") gives "UAccessDBHelper.TAccessDBHelper".
  return "U" + type + role + ".T" + type + role;
}

void RegisterAccessHelperClasses() {
  RegisterClass<TAccessDBHelper>(DbClassName("Access", "DBHelper"));
}

}  // namespace vellutab
