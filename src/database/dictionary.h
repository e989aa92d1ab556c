#pragma once

// What the program knows about the objects of a database: tables, views, columns with their
// database type texts, indexes, key columns, and a few statement texts built from names. The
// family is specialised per database kind; for Access the classes are found by the name
// DbClassName("Access", "DBDictionary"). Everything is read through the data-access layer's
// metadata, so the dictionary never touches the file itself.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/db_helper.h"
#include "database/table_info.h"
#include "model/class_registry.h"

namespace vellutab {

class TUniConnection;

class TDBDictionary : public TObject {
 public:
  TDBDictionary();
  ~TDBDictionary() override;

  // Fills the index kinds ("UNIQUE" / "NON_UNIQUE") and the index columns (joined by ",") of
  // `info`. Raises the database's message for a table that does not exist.
  virtual void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info);
  // Sets the primary-key flags of `info`; nothing for a kind without constraint information.
  virtual void GetConstraints(const std::string& schema, const std::string& table,
                              TTableInfo& info);
  // The name as the metadata expects it in a restriction.
  virtual std::string NormalizeName(const std::string& name) const;
  // The title the connection is shown and remembered by.
  virtual std::string GetDatabaseTitle();
  virtual std::vector<std::string> GetSchemas();
  virtual std::string GetDefaultSchema();
  // Names of the user tables and of the views.
  virtual std::vector<std::string> GetTables(const std::string& schema);
  virtual std::vector<std::string> GetViews(const std::string& schema);
  // name=database type text of every column in column order, for example Name=varchar(255) or
  // Price=decimal(18,2). Raises the database's message for a table that does not exist.
  virtual TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table);
  // The table's columns (types, not-null flags, defaults), indexes and primary-key flags; the
  // caller owns the result. Raises the database's message for a table that does not exist.
  virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema,
                                                   const std::string& table);
  // Columns that alone make up a unique index, in index order.
  virtual std::vector<std::string> GetUniqueKeyColumns(const std::string& schema,
                                                       const std::string& table);
  virtual std::string GetDropTableSql(const std::string& schema, const std::string& table);

  // Keeps the connection (not owned; may be null) and makes the helper of its provider through
  // the class registry (RegisterAccessHelperClasses must have run); raises
  // "Can not find class type: ..." when the provider's kind has no helper.
  void SetConnection(TUniConnection* connection);
  TUniConnection* Connection() const { return connection_; }
  // The helper of the connection's kind; raises when no connection was set.
  TDBHelper& Helper() const;

  // The quoted trimmed table, preceded by the quoted trimmed schema and "." when there is one.
  std::string QualifiedName(const std::string& schema, const std::string& table) const;
  std::string SelectAllSql(const std::string& schema, const std::string& table) const;
  std::string SelectCountSql(const std::string& schema, const std::string& table) const;
  // Column names of the table in order, read from an empty result; empty when the statement
  // fails (a missing table, for one).
  std::vector<std::string> GetFieldNames(const std::string& schema, const std::string& table);
  // False for the kinds without schemas (Access among them).
  bool SupportsSchemas() const;
  // The connection's database: the file path for Access.
  std::string DatabaseName() const;
  // Whether a query of `statement` may be asked for its record count.
  bool QueryRecCountAllowed(const std::string& statement) const;

  // The schema the interface works in; empty for Access.
  const std::string& CurrentSchema() const { return current_schema_; }
  void SetCurrentSchema(const std::string& schema) { current_schema_ = schema; }
  // The table selected in the interface; empty when none is.
  const std::string& CurrentTable() const { return current_table_; }
  void SetCurrentTable(const std::string& table) { current_table_ = table; }

  std::string_view ClassName() const override { return "TDBDictionary"; }

 protected:
  // The connection; raises when none was set.
  TUniConnection& RequireConnection() const;
  // Raised by the operations a kind has to provide.
  [[noreturn]] void Abstract(std::string_view operation) const;

 private:
  // The columns part of GetTableInfo.
  void ReadColumns(const std::string& schema, const std::string& table, TTableInfo& info);

  TUniConnection* connection_ = nullptr;
  std::string current_schema_;
  std::string current_table_;
  std::unique_ptr<TDBHelper> helper_;
};

// A dictionary over the data-access layer's connection: the title and the table and view lists
// come from it.
class TUniDBDictionary : public TDBDictionary {
 public:
  std::string GetDatabaseTitle() override;
  std::vector<std::string> GetTables(const std::string& schema) override;
  std::vector<std::string> GetViews(const std::string& schema) override;

  std::string_view ClassName() const override { return "TUniDBDictionary"; }

 private:
  // Names of the objects of one "TABLE_TYPE".
  std::vector<std::string> ObjectNames(const std::string& schema, const std::string& kind);
};

// Access: no schemas; a column named "id" is taken as the primary key, otherwise the
// row-identifying columns of the metadata give it.
class TAccessDBDictionary : public TUniDBDictionary {
 public:
  void GetConstraints(const std::string& schema, const std::string& table,
                      TTableInfo& info) override;
  std::vector<std::string> GetSchemas() override { return {}; }
  std::string GetDefaultSchema() override { return {}; }

  std::string_view ClassName() const override { return "TAccessDBDictionary"; }
};

// Registers TAccessDBDictionary under DbClassName("Access", "DBDictionary").
void RegisterAccessDictionaryClasses();

}  // namespace vellutab
