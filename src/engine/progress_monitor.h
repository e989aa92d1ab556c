#pragma once

#include <string>

namespace vellutab {

// Drives a progress bar and the labels of a run window.
class TProgressMonitor {
 public:
  TProgressMonitor() = default;
  TProgressMonitor(const TProgressMonitor&) = delete;
  TProgressMonitor& operator=(const TProgressMonitor&) = delete;
  virtual ~TProgressMonitor() = default;

  virtual void SetMax(int total) = 0;
  virtual void Progress(int count) = 0;
  virtual void Finish(int count) = 0;
  virtual void Reset() = 0;
  virtual void SetMessage(const std::string& text) = 0;
  virtual void SetStatusText(const std::string& text) = 0;

  // 0 counts as 1.
  void SetStep(int value) { Step = value == 0 ? 1 : value; }

  double StartTick = 0;
  int Step = 1;
  std::string UnitText;
};

// Does nothing; for runs without a window.
class TMockProgressMonitor : public TProgressMonitor {
 public:
  void SetMax(int) override {}
  void Progress(int) override {}
  void Finish(int) override {}
  void Reset() override {}
  void SetMessage(const std::string&) override {}
  void SetStatusText(const std::string&) override {}
};

// The controls of a run window that a monitor drives; every change is shown at once.
class TProgressControls {
 public:
  virtual ~TProgressControls() = default;
  virtual int BarMax() const = 0;
  virtual void SetBarMax(int max) = 0;
  virtual void SetBarPosition(int position) = 0;
  virtual std::string StatusText() const = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetPercentText(const std::string& text) = 0;
  virtual void SetMessageText(const std::string& text) = 0;
};

// Drives the bar and labels of a run window (or nothing while it has no controls).
class TGUIProgressMonitor : public TProgressMonitor {
 public:
  // The controls are not owned; UnitText becomes "records".
  void AttachControls(TProgressControls* controls);

  void SetMax(int total) override;
  // Updates only on multiples of Step: position, percentage, "<n> <unit> / <total> <unit>
  // Elapsed: ... Remaining: ...".
  void Progress(int count) override;
  void Finish(int count) override;
  void Reset() override;
  void SetMessage(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void AppendStatus(const std::string& text);

  int Total = 0;
  bool TotalUnknown = false;

 private:
  void SetPosition(int count);
  void SetPercent(int count);

  TProgressControls* controls_ = nullptr;
};

}  // namespace vellutab
