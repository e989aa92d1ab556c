/*
 * Builds and holds the target database's objects. A TUniDBObjectFactory makes its TDBLogon first,
 * then the dictionary found by role and the script executor, both on the logon's connection, and
 * frees them in the reverse order. TDBConvertObjectFactory holds only a borrowed connection
 * pointer and makes writers by role from that connection's normalised provider name. The
 * process-wide pair lives in one function-local static: CreateTargetFactories must run before the
 * accessors, and the Access classes must be registered before any lookup by role.
 */
#include "database/factory/db_factories.h"

#include "database/logon/access_logon_option.h"
#include "database/tables/table_creator.h"
#include "platform/error.h"
#include "valueparse/date_format_parser_factory.h"

namespace vellutab {

TUniDBObjectFactory::TUniDBObjectFactory(const std::string& type_name)
    : type_name_(type_name), logon_(std::make_unique<TDBLogon>(type_name)) {
  // The dictionary is made in the body, after logon_ exists, because it is handed the logon's
  // connection at once.
  dictionary_ = CreateByRole<TDBDictionary>(type_name, "DBDictionary", "TDBDictionary");
  dictionary_->SetConnection(&logon_->Connection());
  executor_ = std::make_unique<TUniSqlExecutor>(&logon_->Connection());
}

TUniDBObjectFactory::~TUniDBObjectFactory() {
  // The executor and the dictionary hold pointers to the logon's connection, so they are freed
  // before the logon that owns it.
  executor_.reset();
  dictionary_.reset();
  logon_.reset();
}

bool TUniDBObjectFactory::LogonFromParams(const CommandArguments& params) {
  return logon_->LogonFromParams(params);
}

bool TUniDBObjectFactory::LogonFromIni(const TMyIniFile& ini, const std::string& section) {
  return logon_->LogonFromIni(ini, section);
}

std::string TDBConvertObjectFactory::GetDBType() const {
  return connection_ != nullptr ? NormalizeDbType(connection_->ProviderName()) : std::string();
}

std::unique_ptr<TUniDBWriter> TDBConvertObjectFactory::CreateWriter() const {
  auto writer = CreateByRole<TUniDBWriter>(GetDBType(), "Writer", "TUniDBWriter");
  writer->SetConnection(connection_);
  return writer;
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(
    const std::string& type_name) const {
  return DateFormatParserFor(type_name, CurrentLocale());
}

namespace {

struct TargetFactories {
  std::unique_ptr<TUniDBObjectFactory> database;
  std::unique_ptr<TDBConvertObjectFactory> convert;
};

TargetFactories& Targets() {
  static TargetFactories targets;
  return targets;
}

}  // namespace

TUniDBObjectFactory& TargetDBFactory() {
  // Raised both before CreateTargetFactories and after FreeTargetFactories.
  if (!Targets().database) throw Error("The target database is not set up.");
  return *Targets().database;
}

TDBConvertObjectFactory& TargetConvertFactory() {
  if (!Targets().convert) throw Error("The target database is not set up.");
  return *Targets().convert;
}

bool HasTargetFactories() {
  return Targets().database != nullptr;
}

void CreateTargetFactories(const std::string& type_name) {
  // Both factories are built before either is stored, so a constructor that raises leaves the
  // stored pair as it was.
  auto database = std::make_unique<TUniDBObjectFactory>(type_name);
  auto convert = std::make_unique<TDBConvertObjectFactory>();
  convert->SetConnection(&database->GetConnection());
  // The convert factory is replaced first, so an old one never outlives the connection it points
  // into.
  Targets().convert = std::move(convert);
  Targets().database = std::move(database);
}

void FreeTargetFactories() {
  // The convert factory goes first because it points into the database factory's connection.
  Targets().convert.reset();
  Targets().database.reset();
}

void RegisterAccessDatabaseClasses() {
  // The helper classes come first; a dictionary's SetConnection looks up its helper in the class
  // registry.
  RegisterAccessHelperClasses();
  RegisterAccessDictionaryClasses();
  RegisterAccessLogonClasses();
  RegisterAccessWriterClasses();
  RegisterAccessTableCreator();
}

}  // namespace vellutab
