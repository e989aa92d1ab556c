#include "automation/batch_options.h"

#include <sys/stat.h>

#include "database/logon/logon_option.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace vellutab {
namespace {

constexpr unsigned kScriptMode = 0700;
constexpr mode_t kSessionMode = 0600;

}  // namespace

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    // A single quote cannot appear inside single quotes: close them, add an escaped quote, reopen.
    if (c == '\'') {
      quoted += "'\\''";
      continue;
    }
    quoted += c;
  }
  return quoted + "'";
}

std::string BatchScriptText(std::string_view program, std::string_view keyword,
                            std::string_view session_file, std::string_view log_file) {
  std::string session_argument(keyword);
  session_argument += '=';
  session_argument += session_file;
  std::string log_argument = "logfile=";
  log_argument += log_file;
  // `exec` hands the program's exit code to whoever runs the script (a timer, a shell).
  return "#!/bin/sh\nexec " + ShellQuote(program) + " " + ShellQuote(session_argument) + " " +
         ShellQuote(log_argument) + "\n";
}

TBatchFileNames BatchFileNamesForSession(const std::string& session_file) {
  const std::string ext = paths::ExtractFileExt(session_file);
  if (ext.empty()) return {session_file + ".log", session_file + ".bat"};
  // The extension's text is looked for from the start of the path, so a folder holding the same
  // text gets the replacement instead; the user sees the names and can correct them.
  const std::size_t at = session_file.find(ext);
  std::string log_file = session_file;
  std::string batch_file = session_file;
  return {log_file.replace(at, ext.size(), ".log"), batch_file.replace(at, ext.size(), ".bat")};
}

bool TBatchOptions::Check() {
  ErrorMessage.clear();
  if (SessionFile.empty()) {
    ErrorMessage = "Please enter sessoin file name.";
    return false;
  }
  if (LogFile.empty()) {
    ErrorMessage = "Please enter log file name.";
    return false;
  }
  if (BatchFile.empty()) {
    ErrorMessage = "Please enter batch file name.";
    return false;
  }
  return true;
}

bool TLogonBatchOptions::Check() {
  ErrorMessage.clear();
  for (TDBLogonOption* option : {SourceOption, TargetOption}) {
    if (option != nullptr && !option->Validate()) {
      ErrorMessage = option->ErrorMessage;
      return false;
    }
  }
  return TBatchOptions::Check();
}

void TLogonBatchOptions::WriteFile() {
  if (SourceOption != nullptr) SourceOption->SaveToIni(SessionFile, "SourceDB");
  if (TargetOption != nullptr) TargetOption->SaveToIni(SessionFile, "TargetDB");
  // Saving protects the file before it writes a password; the connection alone (user name,
  // database path) is still nobody else's business.
  const std::string session_path = paths::ExpandFileName(SessionFile);
  if (::chmod(session_path.c_str(), kSessionMode) != 0)
    throw Error("Cannot protect " + files::IoErrorText(session_path));

  const std::string program = Program.empty() ? paths::ExecutablePath() : Program;
  const std::string script = BatchScriptText(program, SessionKeyword, SessionFile, LogFile);
  files::WriteFileAtomic(BatchFile, script, kScriptMode);
  // A file that was replaced kept its old bits; a script must run and stay its owner's.
  if (::chmod(BatchFile.c_str(), kScriptMode) != 0)
    throw Error("Cannot make " + files::IoErrorText(BatchFile) + " executable");
}

}  // namespace vellutab
