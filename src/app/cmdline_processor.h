#pragma once

#include <memory>
#include <optional>
#include <string>

#include "arguments/command_arguments.h"
#include "log/log.h"
#include "platform/ini_file.h"

namespace vellutab {

class TConvertSessionObjectFactory;
class TDBObjectFactory;

// Runs the program from its command-line arguments ("name=value"): connects to the database,
// then runs a session file, every session of a workspace file, or an SQL script, logging what
// happens to the "logfile" argument.
class TCmdLineProcessor {
 public:
  TCmdLineProcessor(CommandArguments params, TConvertSessionObjectFactory* session_factory);
  virtual ~TCmdLineProcessor();
  TCmdLineProcessor(const TCmdLineProcessor&) = delete;
  TCmdLineProcessor& operator=(const TCmdLineProcessor&) = delete;

  virtual bool Execute();

  // ParseParams, then Execute inside a guard. False when there are no arguments or the run
  // raised.
  bool Process();
  // The argument's trimmed value; empty when it is not given.
  std::string Param(const std::string& name) const;
  // True when the run did all it was asked and every item succeeded: the process's exit code is 0
  // then, 1 otherwise.
  bool Succeeded() const { return succeeded_; }

  CommandArguments Params;
  std::string LogFile;
  TConvertSessionObjectFactory* SessionFactory;  // not owned
  TLogger& Logger;
  std::unique_ptr<TFileLogAppender> LogAppender;

 protected:
  void MarkFailed() { succeeded_ = false; }
  // Logs an error on "cmdline"; when the log file cannot take it, the line goes to standard error.
  void LogError(const std::string& text);

 private:
  bool ParseParams();

  bool succeeded_ = true;
  // The log file cannot be written: said once on standard error, and the run then stops at its
  // first log line without saying more.
  bool log_unwritable_ = false;
};

// The command line of a program whose destination (and possibly source) is a database.
class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
 public:
  using TCmdLineProcessor::TCmdLineProcessor;

  bool Execute() override;
  // Names every argument that is not one of the run's on standard error and in the log; false
  // when there is such an argument or no argument of the run at all: then nothing is run.
  bool ReportUnknownParams();
  bool Logon();
  bool HasDbParams() const;
  bool SessionHasSection(const std::string& name);
  void RunWorkspace();
  void RunSession();
  void RunSqlFile();

  std::string WorkspaceFile;
  std::string SessionFile;
  std::string SqlFile;
  std::string SqlTarget;  // "source", "dest" or "check"
  TDBObjectFactory* SourceDbFactory = nullptr;
  TDBObjectFactory* DestDbFactory = nullptr;

 private:
  // SessionFile as an INI file, read at its first use and kept until its session has run: the
  // logon, the section checks and the session load take what they need from this one reading.
  // Raises when the file cannot be read.
  const TMyIniFile& SessionIni();

  std::optional<TMyIniFile> session_ini_;
};

// Runs one session file of the command line with a log outputer on the log file.
class TConvertSessionCmdHandler {
 public:
  explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory) : factory_(factory) {}

  // Runs the session of a session file that has been read already. Returns true when every item
  // succeeded and the run did all that came after them (moving the loaded workbooks); each
  // shortfall gets a line on standard error. A session the file does not describe raises.
  bool Run(const TMyIniFile& session_file, const std::string& log_file);

 private:
  TConvertSessionObjectFactory& factory_;
};

}  // namespace vellutab
