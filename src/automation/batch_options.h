#pragma once

#include <string>
#include <string_view>

namespace vellutab {

class TDBLogonOption;

// `text` as one shell word: inside single quotes, where the shell expands nothing, with each
// single quote of the text written as '\''.
std::string ShellQuote(std::string_view text);

// The text of a batch file: a POSIX shell script with LF line ends that replaces itself with
// `program` given "<keyword>=<session file>" and "logfile=<log file>", every word quoted.
std::string BatchScriptText(std::string_view program, std::string_view keyword,
                            std::string_view session_file, std::string_view log_file);

// The log and batch file names offered for a session file: the first occurrence of the session
// file's extension in its path replaced by ".log" and by ".bat"; with no extension, the path with
// ".log" / ".bat" appended.
struct TBatchFileNames {
  std::string LogFile;
  std::string BatchFile;
};
TBatchFileNames BatchFileNamesForSession(const std::string& session_file);

// What a batch file is made from: the three file names and the keyword of the session argument.
class TBatchOptions {
 public:
  virtual ~TBatchOptions() = default;

  // Whether the file names are all given; sets ErrorMessage to the first one missing when not.
  virtual bool Check();
  // Writes the batch file (and whatever it needs). Raises Error with the file system's message
  // when a file cannot be written.
  virtual void WriteFile() = 0;

  std::string SessionKeyword = "session";
  std::string SessionFile;
  std::string LogFile;
  std::string BatchFile;
  std::string ErrorMessage;  // why the last Check failed
};

// A batch file whose run logs on by itself: the connection goes into the session file.
class TLogonBatchOptions : public TBatchOptions {
 public:
  // The connections' own validation first, then the file names.
  bool Check() override;
  // Stores the source connection (if any) in the session file's section "SourceDB" and the target
  // connection in "TargetDB", a password enciphered; the session file is then readable by its
  // owner only. Then writes the script for `Program`, replacing an existing file, with mode 0700.
  // The password never goes into the script. The paths go into it as given, so a relative one is
  // found from the folder the script is started in.
  void WriteFile() override;

  TDBLogonOption* SourceOption = nullptr;  // not owned; absent in this program
  TDBLogonOption* TargetOption = nullptr;  // not owned
  std::string Program;                     // what the script runs; the running program when empty
};

}  // namespace vellutab
