#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/db_helper.h"
#include "database/table_info.h"

namespace vellutab {

class TSqlExecutor;

// Builds (and runs) the CREATE TABLE and CREATE INDEX statements of a table description, and
// cleans and checks the names the user gives tables, fields and indexes.
class TTableCreator : public TObject {
 public:
  // Completes construction: type lists, character lists, the configured default type, the helper.
  void AfterConstruction() override;

  virtual void BeforeExecute();
  virtual void AfterExecute();
  virtual std::unique_ptr<TDBHelper> CreateHelper() = 0;
  virtual std::string GetTableName();
  virtual std::string MapFieldType(const std::string& type);
  virtual std::string GetDefaultClause() = 0;
  virtual std::string GetAutoIncClause() = 0;
  virtual std::string GetTableSuffix();
  virtual bool IndexNamesPerTable();
  virtual void InitFieldTypes() = 0;
  virtual void InitLobTypes() = 0;
  virtual int MaxTableNameLength();
  virtual int MaxFieldNameLength();
  virtual std::string AdjustName(const std::string& name);
  virtual bool SupportsAutoIncrement();
  virtual bool SupportsDefaultValue();
  virtual bool SupportsNotNull();
  virtual bool SupportsIndexes();

  // Neither is owned.
  void SetExecutor(TSqlExecutor* executor) { executor_ = executor; }
  void SetTableInfo(TTableInfo* info) { table_info_ = info; }
  // Key columns made not null, then the CREATE TABLE and CREATE INDEX statements.
  void BuildStatements();
  // The CREATE TABLE statement, CR LF, then every index statement followed by CR LF.
  std::string GetSqlText() const;
  // Builds and runs the statements; true when the table was created. Database errors raise.
  bool Execute();
  std::string CleanTableName(const std::string& name);
  std::string CleanFieldName(const std::string& name);
  // Empty when the name is acceptable, otherwise the reason.
  std::string CheckTableName(const std::string& name);
  std::string CheckFieldName(const std::string& name);
  std::string CheckIndexName(const std::string& name);

  const std::string& Statement() const { return statement_; }
  const std::vector<std::string>& IndexStatements() const { return index_statements_; }
  const std::vector<std::string>& FieldTypeNames() const { return field_type_names_; }
  // Types that cannot be part of a primary key.
  const std::vector<std::string>& LobTypeNames() const { return lob_type_names_; }
  const std::string& DefaultFieldType() const { return default_field_type_; }

 protected:
  std::vector<std::string> field_type_names_;
  std::vector<std::string> lob_type_names_;
  std::string default_field_type_;

 private:
  void MakeKeysNotNull();
  void BuildCreateTable();
  void BuildIndexes();
  std::string CleanName(const std::string& name, int max_length);
  std::string CheckName(const std::string& name, int max_length, const std::string& kind);

  std::string statement_;
  std::vector<std::string> index_statements_;
  std::vector<std::string> removed_1_;
  std::vector<std::string> removed_2_;
  std::vector<std::string> replaced_;
  std::vector<std::string> replaced_wide_;
  TTableInfo* table_info_ = nullptr;
  TFieldInfo field_info_;
  TSqlExecutor* executor_ = nullptr;
  std::unique_ptr<TDBHelper> helper_;
};

// The Access table creator: Access type names, 64-character field names, no defaults.
class TAccessTableCreator : public TTableCreator {
 public:
  std::unique_ptr<TDBHelper> CreateHelper() override;
  // "Date/Time" DateTime, "AutoNumber" Counter, "Yes/No" YESNO, "OLE Object" LONGBINARY.
  std::string MapFieldType(const std::string& type) override;
  std::string GetDefaultClause() override { return {}; }
  std::string GetAutoIncClause() override { return {}; }
  void InitFieldTypes() override;
  void InitLobTypes() override;
  int MaxFieldNameLength() override { return 64; }
  bool SupportsDefaultValue() override { return false; }
  std::string_view ClassName() const override { return "TAccessTableCreator"; }
};

// Maps field types inferred from a source to the column types of a database kind.
class TSourceTypeMap {
 public:
  // Chooses the list of the database kind; only Access has one in this program.
  void SelectDBType(const std::string& type_name);
  // "ftWideString" looks up "widestring"; names not listed map as "unknown"; empty without a
  // list.
  std::string MapType(const std::string& field_type_name) const;

 private:
  const std::vector<std::pair<std::string, std::string>>* active_ = nullptr;
};

// name=source field type entries mapped to name=database type entries, with the debug lines.
std::vector<std::pair<std::string, std::string>> MapFields(
    const std::vector<std::pair<std::string, std::string>>& fields, const std::string& dest_type);

// Registers the Access table creator under its role name.
void RegisterAccessTableCreator();

}  // namespace vellutab
