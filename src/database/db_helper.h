#pragma once

#include <memory>
#include <string>

#include "model/class_registry.h"

namespace vellutab {

class TUniConnection;

// Quoting, parameter placeholders, transaction policy and type names of a database kind.
class TDBHelper : public TObject {
 public:
  virtual std::string QuoteName(const std::string& name) const;
  // Every "'" doubled; no quotes are put around the text.
  virtual std::string QuoteString(const std::string& text) const;
  virtual bool UseTransaction() const;
  // Rows written between two commits.
  virtual int CommitInterval() const;
  // Kinds without an upsert statement raise.
  virtual std::string BuildUpsertSql(const std::string& schema, const std::string& table,
                                     const std::string& statement, const std::string& placeholders,
                                     const std::string& fields, const std::string& update_key);
  virtual std::string ParamPlaceholder(const std::string& name, const std::string& db_type) const;
  virtual std::string LobParamPlaceholder(const std::string& name,
                                          const std::string& db_type) const;
  virtual std::string CurrentDateKeyword() const;
  virtual bool NeedsStringToDate() const = 0;
  virtual std::string GetStringToDateFunction(const std::string& field_type) const;
  virtual std::string GetTestSql() const;
  virtual std::string SelectTop(const std::string& statement, int count) const;
  virtual std::string BlobTypeName() const;
  virtual std::string ClobTypeName() const;
  // Whether a record count may be asked of `statement` on `connection` (always, here).
  virtual bool CanQueryRecCount(const TUniConnection& connection,
                                const std::string& statement) const;

  std::string_view ClassName() const override { return "TDBHelper"; }
};

// Access: names in square brackets, "select top n", OLE Object and Memo for large values.
class TAccessDBHelper : public TDBHelper {
 public:
  // The name unchanged when it holds "[", otherwise "[" + name + "]".
  std::string QuoteName(const std::string& name) const override;
  std::string BuildUpsertSql(const std::string& schema, const std::string& table,
                             const std::string& statement, const std::string& placeholders,
                             const std::string& fields, const std::string& update_key) override;
  bool NeedsStringToDate() const override { return false; }
  // "select top <n>" + the statement's text after its first "select".
  std::string SelectTop(const std::string& statement, int count) const override;
  std::string BlobTypeName() const override { return "OLE Object"; }
  std::string ClobTypeName() const override { return "Memo"; }
  std::string_view ClassName() const override { return "TAccessDBHelper"; }
};

// A database type name in its normal spelling: names holding "postgres", "sql server", "mysql",
// "sqlite" or "dbf" (any case) become "Postgres", "MsSql", "Mysql", "Sqlite", "DBF"; others stay.
std::string NormalizeDbType(const std::string& type_name);

// The registry name of a database kind's class for a role: "U" + type + role + ".T" + type +
// role, as in "UAccessDBHelper.TAccessDBHelper".
std::string DbClassName(const std::string& type_name, const std::string& role);

// Creates the class of a database kind for a role, checked to be a T; raises
// "Can not find class type: <name>" or "Cast Error: TObject to <expected>, Real type: <class>".
template <typename T>
std::unique_ptr<T> CreateByRole(const std::string& type_name, const std::string& role,
                                std::string_view expected_class) {
  return CreateObjectAs<T>(DbClassName(type_name, role), "TObject", expected_class);
}

// Registers the Access helper; the Access classes of the other roles register themselves where
// they are built.
void RegisterAccessHelperClasses();

}  // namespace vellutab
