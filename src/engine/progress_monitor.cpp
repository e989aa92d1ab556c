/*
 * Drives the run window's bar and labels from record counts. Every access to the controls checks
 * controls_ first, so a monitor without a window does nothing. SetMax must come before Progress,
 * because Total and TotalUnknown decide the bar maximum, the percentage and the remaining-time
 * estimate. Finish pins the bar to the final count.
 */
#include "engine/progress_monitor.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "valueparse/value_utils.h"

namespace vellutab {
namespace {

std::string Percent(int count, int total) {
  char text[32];
  // Callers pass a positive total. For example, 50 of 200 gives "25 %".
  std::snprintf(text, sizeof text, "%.0f %%", count * 100.0 / total);
  return text;
}

}  // namespace

void TGUIProgressMonitor::AttachControls(TProgressControls* controls) {
  controls_ = controls;
  UnitText = "records";
  Reset();
}

void TGUIProgressMonitor::SetMax(int total) {
  // -1 marks an unknown total. The bar maximum is then 0 and grows in SetPosition.
  TotalUnknown = total == -1;
  if (controls_ != nullptr) controls_->SetBarMax(TotalUnknown ? 0 : total);
  Total = total;
}

void TGUIProgressMonitor::SetPosition(int count) {
  if (controls_ == nullptr) return;
  // With an unknown total, the maximum is kept one past the count, so the bar keeps moving without
  // filling.
  if (TotalUnknown) controls_->SetBarMax(count + 1);
  // The position is clamped to 0..BarMax, and a negative maximum is treated as 0.
  controls_->SetBarPosition(std::clamp(count, 0, std::max(0, controls_->BarMax())));
}

void TGUIProgressMonitor::SetPercent(int count) {
  if (controls_ != nullptr) controls_->SetPercentText(Percent(count, Total));
}

void TGUIProgressMonitor::Progress(int count) {
  // Step is public and can be set without SetStep, so 0 is caught here before it can be used as a
  // modulo divisor.
  if (Step == 0) Step = 1;
  // With a Step of 50, counts 100 and 150 update the display while 120 returns at once.
  if (count % Step != 0) return;
  SetPosition(count);
  std::string total_text;
  // A total of 0 or less shows as "> <count>" with no percentage.
  if (Total <= 0) {
    total_text = "> " + std::to_string(count);
  } else {
    total_text = std::to_string(Total);
    SetPercent(count);
  }
  const double elapsed = TickMs() - StartTick;
  // The remaining time scales elapsed time by the rows left per row done. For example, 10 s for
  // 250 of 1000 rows gives 30 s.
  const double remaining = (count != 0 && Total != 0) ? elapsed * (Total - count) / count : 0.0;
  SetStatusText(std::to_string(count) + " " + UnitText + " / " + total_text + " " + UnitText +
                "    Elapsed: " + FormatElapsed(elapsed) +
                "    Remaining: " + FormatElapsed(remaining));
}

void TGUIProgressMonitor::Finish(int count) {
  SetPosition(count);
  // For an unknown total, the maximum becomes the final count, so the bar ends full.
  if (TotalUnknown && controls_ != nullptr) controls_->SetBarMax(count);
  if (Total > 0) SetPercent(count);
}

void TGUIProgressMonitor::Reset() {
  if (controls_ == nullptr) return;
  controls_->SetBarPosition(0);
  controls_->SetStatusText("");
  controls_->SetPercentText("");
  controls_->SetMessageText("");
}

void TGUIProgressMonitor::SetMessage(const std::string& text) {
  if (controls_ != nullptr) controls_->SetMessageText(text);
}

void TGUIProgressMonitor::SetStatusText(const std::string& text) {
  if (controls_ != nullptr) controls_->SetStatusText(text);
}

void TGUIProgressMonitor::AppendStatus(const std::string& text) {
  // The new text is joined to the current label with four blanks.
  SetStatusText((controls_ != nullptr ? controls_->StatusText() : std::string()) + "    " + text);
}

}  // namespace vellutab
