#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

enum class TLogLevel : std::uint8_t { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

// The text put in front of a message of that level, ending in a tab; "[debug]\t" for any value
// outside info ... fatal.
std::string_view LevelPrefix(TLogLevel level);

// Base of all appenders: accepts lines whose level reaches its threshold.
class TLogAppender {
 public:
  virtual ~TLogAppender() = default;
  virtual void Append(const std::string& line) = 0;

  TLogLevel Threshold() const { return threshold_; }
  void SetThresholdDebug() { threshold_ = TLogLevel::Debug; }
  void SetThresholdInfo() { threshold_ = TLogLevel::Info; }
  void SetThresholdError() { threshold_ = TLogLevel::Error; }

 private:
  TLogLevel threshold_ = TLogLevel::Debug;
};

// Appends "[" + time stamp + "] " + line + CR LF to a file, opening and closing it for every line
// under one process-wide lock. An empty file name writes nothing. Raises Error when the file cannot
// be opened or written (a missing folder is not created).
class TFileLogAppender : public TLogAppender {
 public:
  explicit TFileLogAppender(std::string file_name) : file_name_(std::move(file_name)) {}
  void Append(const std::string& line) override;
  const std::string& FileName() const { return file_name_; }

 private:
  std::string file_name_;
};

// Appends a complete line to a log file the way TFileLogAppender does, stamp included; for writers
// that share a log file with a logger.
void AppendStampedLine(const std::string& file_name, std::string_view line);

// Keeps time stamp + tab + line in memory. With a character limit the text is measured on every
// 1001st append and, when longer, cut to "......" followed by its last MaxChars - 6 characters.
class TMemoryLogAppender : public TLogAppender {
 public:
  explicit TMemoryLogAppender(std::size_t max_chars = 0) : max_chars_(max_chars) {}
  void Append(const std::string& line) override;

  // All lines, each followed by a line break.
  std::string GetText() const;
  void Clear();
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  std::size_t max_chars_;
  int append_count_ = 0;
};

// Fans messages out to its appenders, which it does not own.
class TLogger {
 public:
  void AddAppender(TLogAppender& appender);
  void RemoveAppender(TLogAppender& appender);

  void Log(TLogLevel level, std::string_view text);
  void Debug(std::string_view text) { Log(TLogLevel::Debug, text); }
  void Info(std::string_view text) { Log(TLogLevel::Info, text); }
  void Error(std::string_view text) { Log(TLogLevel::Error, text); }

 private:
  std::vector<TLogAppender*> appenders_;
};

// The logger of that name (compared without regard to case), created on first use; "Global"
// when the name is empty. Loggers live until the process ends.
TLogger& GetLogger(std::string_view name = "Global");

// The diagnostic memory appender on "Global": everything logged, up to 524288 characters.
std::string GetDiagnosticText();
// Clears the diagnostic text and the set of logged files.
void ClearDiagnostics();
// Files whose size and first lines were already described in the log.
void AddLoggedFile(const std::string& name);
bool IsFileLogged(const std::string& name);

// The interactive error memory appender: errors of "Global", up to 1024 characters, present while
// the interactive program runs.
void StartInteractiveErrorLog();
void StopInteractiveErrorLog();
bool HasErrors();
void ClearErrors();
// When errors were logged, shows the error report with `message`, then clears them.
void ReportIfErrors(const std::string& message);
// Shows the error report window with `message`; without a window (before the interactive program
// installs its handler) the message goes to standard error.
void ShowErrorReport(const std::string& message);
void SetErrorReportHandler(std::function<void(const std::string& message)> handler);

}  // namespace vellutab
