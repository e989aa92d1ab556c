#pragma once

#include <memory>
#include <string>

#include "engine/progress_monitor.h"

namespace vellutab {

class TConvertStatus;

// Receives the messages of a run: each line goes to the log file (when one is set) with the log
// line's time stamp and no level prefix.
class TOutputer {
 public:
  TOutputer() = default;
  TOutputer(const TOutputer&) = delete;
  TOutputer& operator=(const TOutputer&) = delete;
  virtual ~TOutputer() = default;

  virtual void Attach() = 0;
  virtual void Clear();
  // Raises Error when the log file cannot be written.
  virtual void Output(const std::string& text);

  void SetLogFile(const std::string& path) { LogFile = path; }

  std::string LogFile;
};

// An outputer that also follows the row converter's status events.
class TConvertOutputer : public TOutputer {
 public:
  // Connects the status events to the handlers.
  void Attach() override;
  virtual void HandleError() = 0;
  virtual void HandleBreak() = 0;
  virtual void HandleStart() = 0;
  virtual void HandleEnd() = 0;
  virtual void HandleProgress() = 0;

  void SetStatus(TConvertStatus* status) { Status = status; }

  TConvertStatus* Status = nullptr;  // not owned
};

// The outputer of command-line runs: errors, break messages and one end line per item.
class TLogConvertOutputer : public TConvertOutputer {
 public:
  void HandleError() override;
  void HandleBreak() override;
  void HandleStart() override {}
  // "<n> records    Elapsed: hh:mm:ss" and ".  <e> rows can not convert." when records were
  // rejected; the source and target texts first.
  void HandleEnd() override;
  void HandleProgress() override {}
};

// The run window's output list, as the outputer sees it.
class TOutputWindow {
 public:
  virtual ~TOutputWindow() = default;
  virtual void AddLine(const std::string& text) = 0;
  virtual void ClearLines() = 0;
};

// The outputer of interactive runs: lines also go to the run window, progress to its bar.
class TProgressConvertOutputer : public TConvertOutputer {
 public:
  // Gives the monitor its controls (not owned) and remembers the window (not owned; may be null).
  void AttachControls(TProgressControls* controls, TOutputWindow* window);

  void Clear() override;
  void Output(const std::string& text) override;
  void HandleError() override;
  void HandleBreak() override {}
  void HandleStart() override;
  void HandleEnd() override;
  void HandleProgress() override;

  TGUIProgressMonitor Monitor;
  TOutputWindow* OutputWindow = nullptr;
};

// The progress step for a total: 1 below 100, 100 above 10000, else a hundredth rounded up.
int ProgressStep(int total);

}  // namespace vellutab
