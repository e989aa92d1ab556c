#pragma once

#include <functional>
#include <string>

namespace vellutab {

// Progress and outcome of the item being converted; the outputers listen to its events.
class TConvertStatus {
 public:
  using Event = std::function<void()>;

  // Counters and texts reset, StartTick now, OnStart fired.
  void Start();
  // EndTick now, OnEnd fired.
  void Finish();
  // After a run without errors that read fewer records than announced, the total becomes the
  // number converted.
  void AdjustTotal();
  double ElapsedMs() const;

  void FireError() const { Fire(OnError); }
  void FireBreak() const { Fire(OnBreak); }
  void FireProgress() const { Fire(OnProgress); }

  Event OnError;
  Event OnBreak;
  Event OnStart;
  Event OnEnd;
  Event OnProgress;
  int TotalRows = 0;  // -1: unknown
  int ConvertedRows = 0;
  int ErrorCount = 0;
  double StartTick = 0;
  double EndTick = 0;
  std::string BreakMessage;
  std::string LastError;
  std::string FirstError;  // where the first rejected record is and what is wrong, on one line
  std::string SourceText;
  std::string TargetText;

 private:
  static void Fire(const Event& event) {
    if (event) event();
  }
};

}  // namespace vellutab
