/*
 * Keeps the counters and timestamps of one item's conversion and fires its optional callbacks.
 * Fire skips any callback that is unset, so listeners need not attach all of them.
 */
#include "engine/convert_status.h"

#include "platform/clock.h"

namespace vellutab {

void TConvertStatus::Start() {
  ConvertedRows = 0;
  ErrorCount = 0;
  BreakMessage.clear();
  LastError.clear();
  FirstError.clear();
  StartTick = TickMs();
  Fire(OnStart);
}

void TConvertStatus::Finish() {
  EndTick = TickMs();
  Fire(OnEnd);
}

void TConvertStatus::AdjustTotal() {
  if (ConvertedRows != TotalRows && ErrorCount == 0) TotalRows = ConvertedRows;
}

double TConvertStatus::ElapsedMs() const {
  return TickMs() - StartTick;
}

}  // namespace vellutab
