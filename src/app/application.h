#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "arguments/command_arguments.h"
#include "log/log.h"
#include "model/session_factory.h"
#include "platform/run_mode.h"

namespace vellutab {

// The application object, in layers: TApp (logging, exception handling, the choice between the
// command line and the interactive program), TConvertApp (conversion tools), TDBConvertApp (tools
// whose source or destination is a database), TVellubase (workbooks into a database) and
// TVellutab (the Access variant, which creates the single instance).
//
// Virtual operations are declared in a fixed order that every layer keeps.
class TApp {
 public:
  TApp(const TApp&) = delete;
  TApp& operator=(const TApp&) = delete;
  virtual ~TApp();

  // True when the process has at least one command-line argument.
  virtual bool IsCommandLine() const;
  // The current application object. Raises "TApp not create." when there is none.
  static TApp& Instance();
  // Logs the start, then runs the command line (when there are arguments) or the interactive
  // program. Errors escaping the command line are logged at debug level and swallowed.
  virtual void Run();
  virtual bool RunCommandLine();
  virtual void RunGui() = 0;
  // The operating system, "System Language: " and "System Decimal Separator: " lines, CR LF
  // separated.
  virtual std::string SystemInfo() const;

  // Logs an exception that reached the top of an interactive action and reports it.
  void HandleException(const std::string& message);
  // Whether an application object exists.
  static bool Exists();

  const CommandArguments& Arguments() const { return arguments_; }

  bool IsGui = false;
  std::unique_ptr<TFileLogAppender> FileAppender;  // "exception.log" of interactive runs
  std::string AppName;
  // The process's exit code: 0 when a command-line run did all it was asked and every item
  // succeeded, 1 otherwise.
  int ExitCode = 0;

 protected:
  TApp(CommandArguments arguments, std::string_view executable_path);

  // Makes the object the current application object; it is then owned process-wide until
  // DestroyInstance.
  static void Publish(std::unique_ptr<TApp> app);
  // Frees the current application object.
  static void DestroyInstance();

 private:
  CommandArguments arguments_;
};

// Adds what conversion tools share.
class TConvertApp : public TApp {
 public:
  ~TConvertApp() override;

  // Runs, then destroys the application object: nothing of it may be used after this returns.
  // Returns the exit code.
  int RunAndDestroy();

  virtual void InitDatabases() = 0;
  virtual void DoneDatabases() = 0;
  virtual std::unique_ptr<TConvertSessionObjectFactory> CreateSessionFactory() = 0;
  // Whether database readers render date and time fields as ISO text.
  virtual bool UsesIsoDateTimeText() const;

  std::unique_ptr<TConvertSessionObjectFactory> SessionFactory;  // published process-wide

 protected:
  using TApp::TApp;

  // The construction steps that call virtual operations, run once the object is complete.
  // Returns false after reporting when a step failed; start-up is then abandoned.
  bool Initialize();
};

// Maps a database type abbreviation to its type name: "My" "Mysql", "Ora" "Oracle", "PG"
// "Postgres", "Sql" "MsSql", "Mdb" "Access"; any other text stays as it is.
std::string DbTypeFromAbbreviation(std::string_view abbreviation);

// Adds the source and destination databases.
class TDBConvertApp : public TConvertApp {
 public:
  // Runs the command-line processor over the arguments.
  bool RunCommandLine() override;
  std::string SystemInfo() const override;
  // "DB Type: " + type + CR LF + "Version: " + server version of the source / the target; empty
  // when that connection is absent or closed.
  std::string SourceDBInfo() const;
  std::string DestDBInfo() const;
  void InitDatabases() override;
  void DoneDatabases() override;

  virtual void DetermineSourceDbType();
  virtual void DetermineDestDbType();
  // When true, the source and destination share one database.
  virtual bool SameDatabase() const;

  std::string SourceDbType;
  std::string DestDbType;

 protected:
  using TConvertApp::TConvertApp;
};

// Workbooks into a database: the interactive program, no source database.
class TVellubase : public TDBConvertApp {
 public:
  void RunGui() override;
  std::unique_ptr<TConvertSessionObjectFactory> CreateSessionFactory() override;
  void DetermineSourceDbType() override;

 protected:
  using TDBConvertApp::TDBConvertApp;
};

// The Access variant; its Instance creates the application object.
class TVellutab : public TVellubase {
 public:
  // The current application object, created with these process arguments when there is none
  // (they are ignored otherwise). Nothing when start-up was abandoned because a construction step
  // failed.
  static TVellutab* Instance(const CommandArguments& arguments = {});

 private:
  using TVellubase::TVellubase;
};

// The current application object as a TDBConvertApp; raises "TDBConvertApp not create." when there
// is none.
TDBConvertApp& DBConvertApp();

// Whether database readers render date and time fields as ISO text, as the application object
// said when it was made.
bool UsesIsoDateTimeTextSetting();

// The interactive program (main window and message loop): the program entry, which links the
// windows, hands it over; RunGui runs it. Command-line runs never touch it.
void SetInteractiveProgram(std::function<void()> run);

}  // namespace vellutab
