#pragma once

// The objects of the target database, made once at start: the database object factory (logon
// object, dictionary, script executor) and the convert object factory (data writers and date
// parsers on the target's connection). This product talks to one database, the target.

#include <memory>
#include <string>

#include "database/db_object_factory.h"
#include "database/dictionary.h"
#include "database/logon/db_logon.h"
#include "database/uni_sql_executor.h"
#include "database/writer/db_writer.h"
#include "valueparse/date_format_parser.h"

namespace vellutab {

class TUniDBObjectFactory : public TDBObjectFactory {
 public:
  // Creates the logon object (and its connection), the dictionary of role "DBDictionary" on
  // that connection and the script executor. Raises as TDBLogon and the class registry do.
  explicit TUniDBObjectFactory(const std::string& type_name);
  ~TUniDBObjectFactory() override;

  std::string GetDBType() const { return type_name_; }
  TDBDictionary& GetDictionary() { return *dictionary_; }
  TDBLogon& GetLogon() { return *logon_; }
  TUniConnection& GetConnection() { return logon_->Connection(); }

  bool LogonFromParams(const CommandArguments& params) override;
  bool LogonFromIni(const TMyIniFile& ini, const std::string& section) override;
  TSqlExecutor& SqlExecutor() override { return *executor_; }

 private:
  std::string type_name_;
  std::unique_ptr<TDBLogon> logon_;
  std::unique_ptr<TDBDictionary> dictionary_;
  std::unique_ptr<TUniSqlExecutor> executor_;
};

class TDBConvertObjectFactory {
 public:
  void SetConnection(TUniConnection* connection) { connection_ = connection; }
  // The connection's provider name, normalised ("Access").
  std::string GetDBType() const;
  // The writer of role "Writer" (TAccessWriter) on the connection.
  std::unique_ptr<TUniDBWriter> CreateWriter() const;
  // The date parser of role "DateFormatParser" for `type_name` (TAccessDateFormatParser).
  std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const std::string& type_name) const;

 private:
  TUniConnection* connection_ = nullptr;
};

// The process's target factories: made by CreateTargetFactories, gone with
// FreeTargetFactories; raise "The target database is not set up." before.
TUniDBObjectFactory& TargetDBFactory();
TDBConvertObjectFactory& TargetConvertFactory();
bool HasTargetFactories();
void CreateTargetFactories(const std::string& type_name);
void FreeTargetFactories();

// Registers every Access class of the database layer (helper, dictionary, logon options,
// writer) with the class registry.
void RegisterAccessDatabaseClasses();

}  // namespace vellutab
