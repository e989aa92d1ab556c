#pragma once

// TUniMetaData: descriptions of the database's objects, read from the file's catalog and table
// definitions, as a small result set with named columns. Kinds, restrictions and columns:
//
//   kind             restrictions                        columns (in this order)
//   "Tables"         TABLE_TYPE ("TABLE", "VIEW" or      TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
//                    empty for both), TABLE_NAME         TABLE_TYPE
//   "Columns"        TABLE_NAME, COLUMN_NAME             TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
//                                                        COLUMN_NAME, POSITION, DATA_TYPE,
//                                                        DATA_LENGTH, DATA_PRECISION, DATA_SCALE,
//                                                        NULLABLE, DEFAULT_VALUE
//   "Indexes"        TABLE_NAME, INDEX_NAME              TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
//                                                        INDEX_CATALOG, INDEX_SCHEMA, INDEX_NAME,
//                                                        UNIQUE
//   "IndexColumns"   TABLE_NAME, INDEX_NAME              TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
//                                                        INDEX_NAME, COLUMN_NAME, COLUMN_POSITION,
//                                                        SORT_ORDER
//   "SpecialColumns" TABLE_NAME                          TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
//                                                        COLUMN_NAME, COLUMN_POSITION
//
// TABLE_CATALOG and TABLE_SCHEMA restrictions are accepted and ignored (one file, no schemas);
// names compare without regard to ASCII case. "Tables" lists user tables (no "MSys..." or "~..."
// objects) as "TABLE" and saved select queries as "VIEW", ordered by name. "Columns" lists the
// columns in their order with DATA_TYPE texts "varchar" (DATA_LENGTH its characters), "longchar",
// "byte", "smallint", "integer", "counter", "bigint", "real", "double", "currency", "datetime",
// "bit", "longbinary", "varbinary" (DATA_LENGTH its bytes), "guid", "decimal" (DATA_PRECISION,
// DATA_SCALE); NULLABLE is 0 for a required column or one of the primary key, else 1;
// DEFAULT_VALUE the column's default expression or null. "Indexes" lists every index of the
// table, the primary key included, UNIQUE a boolean. "IndexColumns" gives each index's columns in
// key order (COLUMN_POSITION 1-based in the key, SORT_ORDER "A" or "D"). "SpecialColumns" gives
// the columns that identify a row - those of the primary key, else of the first unique index -
// with COLUMN_POSITION their 1-based position in the table.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "accessdb/value.h"
#include "dac/uni_connection.h"
#include "dac/uni_field.h"

namespace vellutab {

namespace accessdb {
class Database;
}

class TUniMetaData {
 public:
  explicit TUniMetaData(TUniConnection* connection = nullptr) : connection_(connection) {}

  void SetConnection(TUniConnection* connection) { connection_ = connection; }
  const std::string& MetaDataKind() const { return kind_; }
  // Closes the result; restrictions stay until changed.
  void SetMetaDataKind(std::string_view kind);
  // Restrictions by name (ASCII case of the name ignored); an empty value restricts nothing.
  TSpecificOptions& Restrictions() { return restrictions_; }

  // Reads the description (connecting when needed). Raises for an unknown kind, and the
  // database's message for a table that does not exist ("Columns", "Indexes", ...).
  void Open();
  void Close();
  bool Active() const { return active_; }

  std::size_t FieldCount() const { return fields_.size(); }
  TUniField& Fields(std::size_t index) { return *fields_.at(index); }
  // Raises for a column the kind does not have.
  TUniField& FieldByName(std::string_view name);

  void First();
  void Next();
  bool Eof() const { return eof_; }
  std::size_t RecordCount() const { return rows_.size(); }

 private:
  void LoadCurrentRow();

  TUniConnection* connection_;
  std::string kind_;
  TSpecificOptions restrictions_;
  bool active_ = false;
  std::vector<std::unique_ptr<TUniField>> fields_;
  std::vector<std::vector<accessdb::Value>> rows_;
  std::size_t current_ = 0;
  bool eof_ = true;
};

// The columns that identify a row of `table`: the primary key's, else the first unique index's,
// else none; each with its 0-based position among the table's columns. Raises when the table
// does not exist.
struct RowKeyColumn {
  std::string name;
  std::size_t position = 0;
};
std::vector<RowKeyColumn> RowKeyColumns(accessdb::Database& database, std::string_view table);

}  // namespace vellutab
