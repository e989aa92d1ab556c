/*
 * Keeps the single process-wide application object and the layered run logic around it. Shared
 * state lives in function-local statics: the current object, the interactive program and the ISO
 * date flag. TVellutab::Instance publishes the new object and then calls Initialize, which builds
 * the session factory, registers the database classes and publishes the factory. RunAndDestroy
 * then runs and frees the object. Run picks either the command-line processor or the interactive
 * program, and adds an error-level file log only for interactive runs.
 */
#include "app/application.h"

#include <iostream>
#include <utility>

#include "app/cmdline_processor.h"
#include "database/destination/table_dest_options.h"
#include "database/factory/db_factories.h"
#include "platform/error.h"
#include "platform/locale_settings.h"
#include "platform/paths.h"
#include "platform/system_info.h"

namespace vellutab {
namespace {

// Owns the published object; it is null until Publish and again after DestroyInstance.
std::unique_ptr<TApp>& CurrentApp() {
  static std::unique_ptr<TApp> app;
  return app;
}

std::function<void()>& InteractiveProgram() {
  static std::function<void()> run;
  return run;
}

bool& IsoDateTimeText() {
  static bool uses_iso = false;
  return uses_iso;
}

}  // namespace

// --- TApp ---------------------------------------------------------------------------------------

TApp::TApp(CommandArguments arguments, std::string_view executable_path)
    : AppName(paths::AppNameFromPath(executable_path)), arguments_(std::move(arguments)) {}

TApp::~TApp() {
  // Undoes the SetGuiMode(true) that Run makes for interactive runs.
  if (IsGui) SetGuiMode(false);
}

bool TApp::IsCommandLine() const {
  return !arguments_.Empty();
}

TApp& TApp::Instance() {
  if (!CurrentApp()) throw Error("TApp not create.");
  return *CurrentApp();
}

void TApp::Publish(std::unique_ptr<TApp> app) {
  CurrentApp() = std::move(app);
}

bool TApp::Exists() {
  return CurrentApp() != nullptr;
}

void TApp::DestroyInstance() {
  // Move out first so that Instance() already fails while the destructor runs.
  std::unique_ptr<TApp> doomed = std::move(CurrentApp());
}

void TApp::Run() {
  GetLogger().Debug("Start " + AppName);
  if (IsCommandLine()) {
    try {
      // A false result from RunCommandLine also gives exit code 1.
      if (!RunCommandLine()) ExitCode = 1;
    } catch (const std::exception& error) {
      GetLogger().Debug(error.what());
      ExitCode = 1;
    }
    return;
  }
  IsGui = true;
  SetGuiMode(true);
  // The appender is added before the interactive error log starts and removed after it stops, in
  // reverse order.
  FileAppender = std::make_unique<TFileLogAppender>(paths::AppDataDir(AppName) + "exception.log");
  FileAppender->SetThresholdError();
  GetLogger().AddAppender(*FileAppender);
  StartInteractiveErrorLog();
  RunGui();
  StopInteractiveErrorLog();
  // Removed from the logger before it is freed, because the logger was handed it by reference.
  GetLogger().RemoveAppender(*FileAppender);
  FileAppender.reset();
}

bool TApp::RunCommandLine() {
  // The base layer has no command-line work, so such a run counts as failed.
  return false;
}

std::string TApp::SystemInfo() const {
  return sysinfo::OsVersionText() + "\r\nSystem Language: " + sysinfo::SystemLanguageName() +
         "\r\nSystem Decimal Separator: " + CurrentLocale().DecimalSeparator;
}

void TApp::HandleException(const std::string& message) {
  GetLogger().Error(message);
  if (IsGui) ShowErrorReport(message);
  ClearErrors();
}

// --- TConvertApp --------------------------------------------------------------------------------

TConvertApp::~TConvertApp() {
  // Unpublished only when a factory was created; Initialize may have failed before that.
  if (SessionFactory) PublishSessionFactory(nullptr);
}

int TConvertApp::RunAndDestroy() {
  Run();
  // Copied while the object still exists, because the next line frees it.
  const int exit_code = ExitCode;
  DestroyInstance();  // frees this object: no member may be touched from here on
  return exit_code;
}

bool TConvertApp::UsesIsoDateTimeText() const {
  return false;
}

bool TConvertApp::Initialize() {
  try {
    // The factory is published only after it and the databases are initialised; any step that
    // throws is logged, shown and makes start-up return false.
    SessionFactory = CreateSessionFactory();
    SessionFactory->Initialize();
    InitDatabases();
    PublishSessionFactory(SessionFactory.get());
    // Read from the virtual here because the object is complete, unlike during construction.
    IsoDateTimeText() = UsesIsoDateTimeText();
    return true;
  } catch (const std::exception& error) {
    GetLogger().Error(error.what());
    ShowErrorReport(error.what());
    return false;
  }
}

// --- TDBConvertApp ------------------------------------------------------------------------------

std::string DbTypeFromAbbreviation(std::string_view abbreviation) {
  struct Abbreviation {
    std::string_view abbreviation;
    std::string_view type_name;
  };
  static constexpr Abbreviation kTable[] = {
      {"My", "Mysql"}, {"Ora", "Oracle"}, {"PG", "Postgres"}, {"Sql", "MsSql"}, {"Mdb", "Access"}};
  // The match is exact and case-sensitive: "PG" gives "Postgres", while "pg" comes back unchanged.
  for (const auto& entry : kTable) {
    if (entry.abbreviation == abbreviation) return std::string(entry.type_name);
  }
  return std::string(abbreviation);
}

bool TDBConvertApp::RunCommandLine() {
  TDBConvertCmdLineProcessor processor(Arguments(), SessionFactory.get());
  // Without target factories the processor's DestDbFactory is left as it is.
  if (HasTargetFactories()) processor.DestDbFactory = &TargetDBFactory();
  processor.Process();
  return processor.Succeeded();
}

std::string TDBConvertApp::SystemInfo() const {
  std::string info = TConvertApp::SystemInfo();
  // This product has no source connection, only the target.
  if (HasTargetFactories() && TargetDBFactory().GetConnection().Connected()) {
    info += "\r\nDest DB Version: " + TargetDBFactory().GetConnection().ServerVersion();
  }
  return info;
}

std::string TDBConvertApp::SourceDBInfo() const {
  return {};  // workbooks are the source, never a database
}

std::string TDBConvertApp::DestDBInfo() const {
  // Empty when there are no target factories or the target is not connected.
  if (!HasTargetFactories() || !TargetDBFactory().GetConnection().Connected()) return {};
  return "DB Type: " + TargetDBFactory().GetDBType() +
         "\r\nVersion: " + TargetDBFactory().GetConnection().ServerVersion();
}

void TDBConvertApp::InitDatabases() {
  // The types are determined before CreateTargetFactories reads DestDbType.
  DetermineSourceDbType();
  DetermineDestDbType();
  RegisterAccessDatabaseClasses();
  RegisterTableDestClasses();
  CreateTargetFactories(DestDbType);
}

void TDBConvertApp::DoneDatabases() {
  FreeTargetFactories();
}

void TDBConvertApp::DetermineSourceDbType() {
  // Both the source and the destination resolve to "Access" here; TVellubase overrides the source.
  SourceDbType = DbTypeFromAbbreviation("Mdb");
}

void TDBConvertApp::DetermineDestDbType() {
  DestDbType = DbTypeFromAbbreviation("Mdb");
}

bool TDBConvertApp::SameDatabase() const {
  return false;
}

// --- TVellubase ---------------------------------------------------------------------------------

void SetInteractiveProgram(std::function<void()> run) {
  InteractiveProgram() = std::move(run);
}

void TVellubase::RunGui() {
  // With no program handed over by SetInteractiveProgram, only a notice is printed and ExitCode
  // stays 0.
  if (!InteractiveProgram()) {
    std::cout << "This build has no windows; run vellutab with name=value arguments." << std::endl;
    return;
  }
  InteractiveProgram()();
}

std::unique_ptr<TConvertSessionObjectFactory> TVellubase::CreateSessionFactory() {
  return std::make_unique<TVellubaseSessionObjectFactory>();
}

void TVellubase::DetermineSourceDbType() {
  // No source database, so the "Access" set by TDBConvertApp is replaced by an empty type.
  SourceDbType.clear();
}

// --- TVellutab ----------------------------------------------------------------------------------

TVellutab* TVellutab::Instance(const CommandArguments& arguments) {
  if (!Exists()) {
    // A second construction is refused silently; the first one is published before its
    // initialisation so that every step can reach it.
    Publish(std::unique_ptr<TApp>(new TVellutab(arguments, paths::ExecutablePath())));
    // The static_cast holds because the object just published is a TVellutab. On failure the
    // object is freed, so a later call tries again from scratch.
    if (!static_cast<TVellutab&>(TApp::Instance()).Initialize()) {
      DestroyInstance();
      return nullptr;
    }
  }
  // Gives null when the current object is some other TApp.
  return dynamic_cast<TVellutab*>(&TApp::Instance());
}

// --- process-wide accessors ---------------------------------------------------------------------

TDBConvertApp& DBConvertApp() {
  // A missing object and one that is not a TDBConvertApp both raise.
  auto* app = dynamic_cast<TDBConvertApp*>(CurrentApp().get());
  if (app == nullptr) throw Error("TDBConvertApp not create.");
  return *app;
}

bool UsesIsoDateTimeTextSetting() {
  return IsoDateTimeText();
}

}  // namespace vellutab
