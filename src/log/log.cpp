/*
 * Keeps the process-wide logging state: named loggers that fan messages out to appenders they do
 * not own, a diagnostic memory appender on "Global", an optional interactive error appender, the
 * set of logged files and the report handler. Every public function reaches it through State(), so
 * the first call of any of them creates it and wires up the diagnostics.
 */
#include "log/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/text.h"

namespace vellutab {
namespace {

constexpr std::size_t kDiagnosticLimit = 524288;
constexpr std::size_t kInteractiveErrorLimit = 1024;
constexpr int kAppendsBetweenChecks = 1000;

// A function-local static, so the lock exists before any static initializer logs to a file. One
// lock serializes appends to every log file, not one per file.
std::mutex& LogFileLock() {
  static std::mutex lock;
  return lock;
}

struct NamedLogger {
  std::string name;
  std::unique_ptr<TLogger> logger;
};

// Everything logging keeps for the life of the process.
struct LogState {
  std::vector<NamedLogger> loggers;
  TMemoryLogAppender diagnostics{kDiagnosticLimit};
  std::set<std::string> logged_files;
  std::unique_ptr<TMemoryLogAppender> interactive_errors;
  std::function<void(const std::string&)> report_handler;
};

// Searches linearly with text::SameText; a new logger keeps the name as first asked for. Each
// TLogger sits behind a unique_ptr, so references returned earlier stay valid when the vector
// grows.
TLogger& FindOrAdd(LogState& state, std::string_view name) {
  for (const NamedLogger& entry : state.loggers) {
    if (text::SameText(entry.name, name)) return *entry.logger;
  }
  state.loggers.push_back({std::string(name), std::make_unique<TLogger>()});
  return *state.loggers.back().logger;
}

LogState& State() {
  static LogState state = [] {
    LogState s;
    s.diagnostics.SetThresholdDebug();
    return s;
  }();
  // Done in a second static once `state` has its final address: hooking diagnostics to Global
  // inside the first lambda would store a pointer to the local `s`, which is then copied or moved
  // away.
  static const bool registered = [] {
    FindOrAdd(state, "Global").AddAppender(state.diagnostics);
    return true;
  }();
  (void)registered;
  return state;
}

}  // namespace

std::string_view LevelPrefix(TLogLevel level) {
  switch (level) {
    case TLogLevel::Info:
      return "[info]\t";
    case TLogLevel::Warn:
      return "[warn]\t";
    case TLogLevel::Error:
      return "[error]\t";
    case TLogLevel::Fatal:
      return "[fatal]\t";
    default:
      return "[debug]\t";
  }
}

void AppendStampedLine(const std::string& file_name, std::string_view line) {
  // The code-page conversion happens before the lock is taken, so only the file write is
  // serialized.
  const std::string bytes =
      codepage::ToAnsi("[" + LogTimeStamp() + "] " + std::string(line) + "\r\n");
  const std::lock_guard<std::mutex> guard(LogFileLock());
  files::AppendToFile(file_name, bytes);
}

void TFileLogAppender::Append(const std::string& line) {
  if (file_name_.empty()) return;
  AppendStampedLine(file_name_, line);
}

void TMemoryLogAppender::Append(const std::string& line) {
  lines_.push_back(LogTimeStamp() + "\t" + line);
  // A limit of 0 keeps every line. Otherwise the 1000 appends after a check only count, and the
  // next one measures. With limit 1024, a 1500-character text becomes "......" plus its last 1018
  // characters, 1024 in all, split back into lines, the first one usually partial.
  if (max_chars_ == 0) return;
  if (append_count_ < kAppendsBetweenChecks) {
    ++append_count_;
    return;
  }
  append_count_ = 0;
  const std::string whole = GetText();
  if (text::CharCount(whole) <= max_chars_) return;
  const std::string kept =
      "......" + std::string(text::RightChars(whole, max_chars_ > 6 ? max_chars_ - 6 : 0));
  lines_ = codepage::SplitLines(kept);
}

std::string TMemoryLogAppender::GetText() const {
  std::string out;
  for (const std::string& line : lines_)
    out += line + "\r\n";
  return out;
}

void TMemoryLogAppender::Clear() {
  lines_.clear();
}

void TLogger::AddAppender(TLogAppender& appender) {
  appenders_.push_back(&appender);
}

void TLogger::RemoveAppender(TLogAppender& appender) {
  appenders_.erase(std::remove(appenders_.begin(), appenders_.end(), &appender), appenders_.end());
}

void TLogger::Log(TLogLevel level, std::string_view text) {
  for (TLogAppender* appender : appenders_) {
    // Relies on the enum order Debug < Info < Warn < Error < Fatal; each appender gets the prefix
    // put in front of the text.
    if (level >= appender->Threshold()) {
      appender->Append(std::string(LevelPrefix(level)) + std::string(text));
    }
  }
}

TLogger& GetLogger(std::string_view name) {
  return FindOrAdd(State(), name.empty() ? "Global" : name);
}

std::string GetDiagnosticText() {
  return State().diagnostics.GetText();
}

void ClearDiagnostics() {
  State().diagnostics.Clear();
  State().logged_files.clear();
}

void AddLoggedFile(const std::string& name) {
  State().logged_files.insert(name);
}

bool IsFileLogged(const std::string& name) {
  return State().logged_files.contains(name);
}

void StartInteractiveErrorLog() {
  // Detaches and frees any earlier error appender first, so Global never keeps a pointer to a
  // destroyed one.
  StopInteractiveErrorLog();
  LogState& state = State();
  state.interactive_errors = std::make_unique<TMemoryLogAppender>(kInteractiveErrorLimit);
  state.interactive_errors->SetThresholdError();
  GetLogger().AddAppender(*state.interactive_errors);
}

void StopInteractiveErrorLog() {
  LogState& state = State();
  if (!state.interactive_errors) return;
  // Removed from Global before the reset, because the logger holds a raw pointer to it.
  GetLogger().RemoveAppender(*state.interactive_errors);
  state.interactive_errors.reset();
}

bool HasErrors() {
  const auto& errors = State().interactive_errors;
  // False while no interactive error log is running.
  return errors && !errors->Lines().empty();
}

void ClearErrors() {
  if (auto& errors = State().interactive_errors) errors->Clear();
}

void ReportIfErrors(const std::string& message) {
  if (!HasErrors()) return;
  ShowErrorReport(message);
  ClearErrors();
}

void ShowErrorReport(const std::string& message) {
  if (State().report_handler) {
    State().report_handler(message);
  } else {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

void SetErrorReportHandler(std::function<void(const std::string& message)> handler) {
  State().report_handler = std::move(handler);
}

}  // namespace vellutab
