/*
 * Carries out a command-line run. Process calls ParseParams, which opens the log, then Execute;
 * any failure marks the run failed. The database processor checks the argument names, then logs
 * the source and destination factories on from the arguments or from the session file's SourceDB
 * and TargetDB sections. It then runs a workspace (a list of session files), one session file or
 * one SQL script. SessionIni caches the parsed session file between logon and run and drops it
 * after each session. Each shortfall is written to the log and to standard error.
 */
#include "app/cmdline_processor.h"

#include <cstdio>
#include <filesystem>

#include "app/terminal_progress.h"
#include "database/db_object_factory.h"
#include "database/sql_executor.h"
#include "engine/session_executor.h"
#include "model/session_factory.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace vellutab {

// --- TCmdLineProcessor ---------------------------------------------------------------------------

TCmdLineProcessor::TCmdLineProcessor(CommandArguments params,
                                     TConvertSessionObjectFactory* session_factory)
    : Params(std::move(params)), SessionFactory(session_factory), Logger(GetLogger("cmdline")) {}

TCmdLineProcessor::~TCmdLineProcessor() {
  // The appender was added by reference in ParseParams; it must leave the logger before the member
  // frees it after this body.
  if (LogAppender) Logger.RemoveAppender(*LogAppender);
}

bool TCmdLineProcessor::Execute() {
  // The base has nothing to run; Process treats false as a failed run.
  return false;
}

std::string TCmdLineProcessor::Param(const std::string& name) const {
  return Params.Value(name);
}

namespace {

// A workbook, an Access database or one of the run's own input files: log lines appended to it
// would destroy it.
bool IsProtectedFile(const std::string& log_file, const std::vector<std::string>& inputs) {
  std::error_code error;
  for (const std::string& input : inputs) {
    // Empty inputs are skipped. The error_code overload keeps a path that does not exist yet from
    // throwing, so a new log file passes.
    if (!input.empty() && std::filesystem::equivalent(log_file, input, error)) return true;
  }
  // The path is also refused when it already holds any readable file kind, even one this run does
  // not name.
  return !files::ReadableFileKind(log_file).empty();
}

}  // namespace

bool TCmdLineProcessor::ParseParams() {
  if (Params.Empty()) return false;
  LogFile = Param("logfile");
  if (!LogFile.empty() &&
      IsProtectedFile(LogFile,
                      {Param("session"), Param("workspace"), Param("sql"), Param("source_sql"),
                       Param("dest_sql"), Param("database"), Param("access_database")})) {
    std::fprintf(stderr,
                 "vellutab: %s is an input of this run, not a log file; nothing is logged\n",
                 LogFile.c_str());
    // Logging is dropped but the run goes on, marked failed so the exit code is 1.
    LogFile.clear();
    MarkFailed();
  }
  LogAppender = std::make_unique<TFileLogAppender>(LogFile);
  LogAppender->SetThresholdInfo();
  Logger.AddAppender(*LogAppender);
  if (!LogFile.empty() && !files::CanWriteFile(LogFile)) {
    // Nothing of this run could be reported anywhere else.
    std::fprintf(stderr, "vellutab: cannot write the log file %s\n", LogFile.c_str());
    // Set so that later failures of the log itself are not reported a second time on standard
    // error.
    log_unwritable_ = true;
  }
  return true;
}

void TCmdLineProcessor::LogError(const std::string& text) {
  // Errors of the run also reach whoever started it, log file or not.
  std::fprintf(stderr, "vellutab: %s\n", text.c_str());
  // Logger.Error may throw; it is caught so that reporting an error never aborts the run.
  try {
    Logger.Error(text);
  } catch (const std::exception& error) {
    if (!log_unwritable_)
      std::fprintf(stderr, "vellutab: the log could not take it (%s)\n", error.what());
  }
}

bool TCmdLineProcessor::Process() {
  // Without arguments, Execute never runs and nothing is marked failed.
  if (!ParseParams()) return false;
  try {
    const bool result = Execute();
    if (!result) MarkFailed();
    return result;
  } catch (const std::exception& error) {
    if (!log_unwritable_) LogError(error.what());  // else it is the log's own failure
    MarkFailed();
    return false;
  }
}

// --- TDBConvertCmdLineProcessor ------------------------------------------------------------------

namespace {

// The argument names a run understands.
constexpr std::string_view kKnownParams[] = {
    "logfile",  "session",         "workspace",       "source_sql", "dest_sql",
    "sql",      "database",        "access_database", "username",   "access_username",
    "password", "access_password", "access_unicode"};

bool IsKnownParam(std::string_view name) {
  for (const std::string_view known : kKnownParams) {
    // SameText makes the names case-insensitive, so "LogFile" counts as logfile; names were
    // trimmed above, so " session " does too.
    if (text::SameText(name, known)) return true;
  }
  return false;
}

}  // namespace

bool TDBConvertCmdLineProcessor::ReportUnknownParams() {
  bool any_known = false;
  bool any_unknown = false;
  for (const CommandArguments::Argument& param : Params.Items()) {
    const std::string name = param.name ? std::string(text::Trim(*param.name)) : std::string();
    if (param.name && IsKnownParam(name)) {
      any_known = true;
      continue;
    }
    // A bare word is allowed (a scheduled task may add its name); an option-like word or an
    // unknown name is most likely a typing error that would change what the run does.
    if (!param.name && !param.text.starts_with('-')) continue;
    any_unknown = true;
    const std::string shown = param.name ? name : param.text;
    LogError("Unknown argument \"" + shown + "\": nothing is run (see vellutab --help).");
  }
  // Only bare words, such as a single "nightly", leave both flags false: the run is refused with
  // this message.
  if (!any_known && !any_unknown) {
    LogError("Nothing to run: give session=, workspace=, sql= or dest_sql= (see vellutab --help).");
  }
  // True only with at least one known name and no unknown one.
  return any_known && !any_unknown;
}

bool TDBConvertCmdLineProcessor::Execute() {
  if (!ReportUnknownParams()) return false;
  SessionFile = Param("session");
  if (!Logon()) return false;
  WorkspaceFile = Param("workspace");
  // Workspace wins over session, and session over SQL files. Among SQL files only the first given
  // of source_sql, dest_sql and sql runs. With session=a.ini and workspace=w.txt the workspace
  // runs, but a.ini still served the logon.
  if (!WorkspaceFile.empty()) {
    RunWorkspace();
  } else if (!SessionFile.empty()) {
    RunSession();
  } else {
    for (const auto& [name, target] : {std::pair<const char*, const char*>{"source_sql", "source"},
                                       {"dest_sql", "dest"},
                                       {"sql", "check"}}) {
      if (std::string file = Param(name); !file.empty()) {
        SqlFile = file;
        SqlTarget = target;
        RunSqlFile();
        break;
      }
    }
  }
  // True even when items failed; those failures are carried by MarkFailed instead.
  return true;
}

bool TDBConvertCmdLineProcessor::HasDbParams() const {
  for (const CommandArguments::Argument& param : Params.Items()) {
    if (!param.name) continue;
    const std::string name = text::LowerCase(*param.name);
    // Case-insensitive: any name containing "database" or "server", such as access_database, makes
    // the logon read arguments instead of the session file.
    if (name.find("database") != std::string::npos || name.find("server") != std::string::npos) {
      return true;
    }
  }
  return false;
}

bool TDBConvertCmdLineProcessor::SessionHasSection(const std::string& name) {
  if (SessionFile.empty() || !files::FileExists(SessionFile)) return false;
  return SessionIni().SectionExists(name);
}

const TMyIniFile& TDBConvertCmdLineProcessor::SessionIni() {
  // The logon's reading serves the run of the same file; a workspace's other sessions are read
  // as their turn comes.
  if (!session_ini_ || session_ini_->FileName() != SessionFile) session_ini_.emplace(SessionFile);
  return *session_ini_;
}

bool TDBConvertCmdLineProcessor::Logon() {
  try {
    // With no factory there is nothing to log on.
    if (SourceDbFactory == nullptr && DestDbFactory == nullptr) return true;
    const bool from_params = HasDbParams();
    if (SourceDbFactory != nullptr) {
      bool ok = false;
      if (from_params) {
        ok = SourceDbFactory->LogonFromParams(Params);
      } else if (SessionHasSection("SourceDB")) {
        ok = SourceDbFactory->LogonFromIni(SessionIni(), "SourceDB");
      } else {
        LogError("Can not logon Source DB, no cmd params, no ini values.");
      }
      if (!ok) return false;
    }
    // A single factory shared by both sides is logged on only once.
    if (DestDbFactory == nullptr || DestDbFactory == SourceDbFactory) return true;
    // The choice between arguments and session file made for the source also applies to the
    // destination.
    if (from_params) return DestDbFactory->LogonFromParams(Params);
    if (SessionHasSection("TargetDB")) return DestDbFactory->LogonFromIni(SessionIni(), "TargetDB");
    LogError("Can not logon Target DB, no cmd params, no ini values.");
    return false;
  } catch (const std::exception& error) {
    LogError(error.what());
    return false;
  }
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
  if (!files::FileExists(WorkspaceFile)) {
    LogError("workspace file: " + WorkspaceFile + " not exists.");
    MarkFailed();
    return;
  }
  Logger.Info(WorkspaceFile);
  // The file is decoded from the ANSI code page, one session path per line. SessionFile is
  // overwritten for each line.
  const std::string text = codepage::FromAnsi(files::ReadWholeFile(WorkspaceFile));
  for (const std::string& line : codepage::SplitLines(text)) {
    SessionFile = line;
    // A missing or failing session marks the run failed but does not stop the remaining lines.
    RunSession();
  }
}

void TDBConvertCmdLineProcessor::RunSession() {
  if (!files::FileExists(SessionFile)) {
    LogError("session file: " + SessionFile + " not exists.");
    MarkFailed();
    return;
  }
  Logger.Info(SessionFile);
  // The file's kind is checked before its contents are parsed as a session.
  if (!SessionFactory->IsSessionFile(SessionFile)) {
    LogError("invalid session file: " + SessionFile);
    MarkFailed();
    return;
  }
  const bool succeeded = TConvertSessionCmdHandler(*SessionFactory).Run(SessionIni(), LogFile);
  session_ini_.reset();  // a workspace that names the file again runs it as it is then
  if (!succeeded) MarkFailed();
}

void TDBConvertCmdLineProcessor::RunSqlFile() {
  TDBObjectFactory* factory = nullptr;
  if (SqlTarget == "source") factory = SourceDbFactory;
  if (SqlTarget == "dest") factory = DestDbFactory;
  // "check" prefers the source and falls back to the destination; any other target leaves the
  // factory null.
  if (SqlTarget == "check") factory = SourceDbFactory != nullptr ? SourceDbFactory : DestDbFactory;
  if (factory == nullptr) {
    LogError("can not execute sql file, check your parameter sql/source_sql/dest_sql.");
    MarkFailed();
    return;
  }
  Logger.Info("start execute sql.");
  try {
    const std::string script = codepage::FromAnsi(files::ReadWholeFile(SqlFile));
    Logger.Info(script);
    // Both a false result and an exception mark the run failed, and "end execute sql." is logged
    // either way.
    if (!factory->SqlExecutor().ExecuteScript(script)) MarkFailed();
  } catch (const std::exception& error) {
    LogError(std::string("exception: ") + error.what());
    MarkFailed();
  }
  Logger.Info("end execute sql.");
}

namespace {

// One line on standard error for every item that did not fully load and for whatever else the run
// could not do, so that a run without a log file does not fail in silence.
void ReportShortfalls(const TConvertSessionExecutor& executor, const std::string& session_file,
                      const std::string& log_file) {
  const std::string log = log_file.empty() ? std::string() : "; log: " + log_file;
  if (!executor.RunError.empty()) {
    std::fprintf(stderr, "vellutab: %s: %s%s\n", session_file.c_str(), executor.RunError.c_str(),
                 log.c_str());
  }
  for (const TConvertSessionExecutor::TItemOutcome& item : executor.Outcomes) {
    std::string line = item.Name + ": " + item.Status;
    // Failed items show no loaded count.
    if (item.Status != "Failed") line += ", " + std::to_string(item.ConvertedRows) + " loaded";
    if (!item.FirstError.empty()) line += "; first error: " + item.FirstError;
    if (!item.BadFile.empty()) line += "; rejected records in " + item.BadFile;
    std::fprintf(stderr, "vellutab: %s%s\n", line.c_str(), log.c_str());
  }
  for (const std::string& problem : executor.AfterRunErrors)
    std::fprintf(stderr, "vellutab: %s\n", problem.c_str());
}

}  // namespace

bool TConvertSessionCmdHandler::Run(const TMyIniFile& session_file, const std::string& log_file) {
  std::unique_ptr<TConvertSession> session = factory_.CreateSessionFromIni(session_file);
  // Progress is drawn on the terminal only when standard error is one; otherwise the plain log
  // outputer is used.
  std::unique_ptr<TLogConvertOutputer> outputer =
      StandardErrorIsTerminal() ? std::make_unique<TTerminalProgressOutputer>()
                                : std::make_unique<TLogConvertOutputer>();
  outputer->SetLogFile(log_file);
  // Declared after the session and the outputer, so it is destroyed before them and its pointers
  // to them never dangle.
  TConvertSessionExecutor executor;
  executor.SetSession(session.get());
  executor.SetOutputer(outputer.get());
  const bool completed = executor.Execute();
  // The shortfalls are reported whether or not the executor completed.
  ReportShortfalls(executor, session_file.FileName(), log_file);
  // True only when the executor completed, no item failed and nothing failed after the run.
  return completed && executor.FailedNames.empty() && executor.AfterRunErrors.empty();
}

}  // namespace vellutab
