/*
 * Routes a run's messages and status events to the log file and, in interactive runs, to the run
 * window and progress bar. Attach puts lambdas on the status that call the Handle methods.
 * SetStatus must come first, because Attach dereferences Status, and the lambdas capture this, so
 * the outputer must outlive their use. The command-line outputer writes lines only. The progress
 * outputer also moves the monitor through HandleStart, HandleProgress and HandleEnd.
 */
#include "engine/outputers.h"

#include "engine/convert_status.h"
#include "log/log.h"
#include "platform/clock.h"
#include "valueparse/value_utils.h"

namespace vellutab {

void TOutputer::Clear() {}

void TOutputer::Output(const std::string& text) {
  // With no log file set, the base outputer drops the line.
  if (!LogFile.empty()) AppendStampedLine(LogFile, text);
}

void TConvertOutputer::Attach() {
  Status->OnError = [this] { HandleError(); };
  Status->OnBreak = [this] { HandleBreak(); };
  Status->OnStart = [this] { HandleStart(); };
  Status->OnEnd = [this] { HandleEnd(); };
  Status->OnProgress = [this] { HandleProgress(); };
}

void TLogConvertOutputer::HandleError() {
  Output(Status->LastError);
}

void TLogConvertOutputer::HandleBreak() {
  Output(Status->BreakMessage);
}

void TLogConvertOutputer::HandleEnd() {
  std::string line = std::to_string(Status->ConvertedRows) + " records" +
                     "    Elapsed: " + FormatElapsed(Status->ElapsedMs());
  // The rejected-rows part is added only when ErrorCount is above zero. For example: "120 records
  // Elapsed: ....  3 rows can not convert."
  if (Status->ErrorCount > 0) {
    line += ".  " + std::to_string(Status->ErrorCount) + " rows can not convert.";
  }
  // Source and target lines are written only when both are known, and always before the count
  // line.
  if (!Status->SourceText.empty() && !Status->TargetText.empty()) {
    Output(Status->SourceText);
    Output(Status->TargetText);
  }
  Output(line);
}

int ProgressStep(int total) {
  // Examples: a total of 50 gives 1, 150 gives 2, 5000 gives 50, and 10000 gives 100.
  if (total < 100) return 1;
  if (total > 10000) return 100;
  return (total + 99) / 100;
}

void TProgressConvertOutputer::AttachControls(TProgressControls* controls, TOutputWindow* window) {
  Monitor.AttachControls(controls);
  OutputWindow = window;
}

void TProgressConvertOutputer::Clear() {
  if (OutputWindow != nullptr) OutputWindow->ClearLines();
  Monitor.Reset();
}

void TProgressConvertOutputer::Output(const std::string& text) {
  // The window gets the line first, so it still shows even when the log-file write in the base
  // method raises.
  if (OutputWindow != nullptr) OutputWindow->AddLine(text);
  TConvertOutputer::Output(text);
}

void TProgressConvertOutputer::HandleError() {
  Output(Status->LastError);
}

void TProgressConvertOutputer::HandleStart() {
  // The clock restarts for each item, so elapsed and remaining times describe this item only.
  Monitor.StartTick = TickMs();
  Monitor.SetMax(Status->TotalRows);
  Monitor.SetStep(ProgressStep(Status->TotalRows));
  Monitor.Progress(0);
}

void TProgressConvertOutputer::HandleProgress() {
  Monitor.Progress(Status->ConvertedRows);
}

void TProgressConvertOutputer::HandleEnd() {
  // The maximum is set again because TotalRows may have changed since HandleStart.
  Monitor.SetMax(Status->TotalRows);
  Monitor.Finish(Status->ConvertedRows);
  std::string text = std::to_string(Status->ConvertedRows) + " records" +
                     ",    Elapsed: " + FormatElapsed(Status->ElapsedMs());
  if (!Status->SourceText.empty() && !Status->TargetText.empty()) {
    text += ".    " + Status->SourceText + ",    " + Status->TargetText;
  }
  text += ".    ";
  if (Status->ErrorCount > 0) {
    text += std::to_string(Status->ErrorCount) + " rows can not convert.";
  }
  Monitor.SetStatusText(text);
  Output(text);
  // The message label is set only when there was an error or a break message. An error adds
  // "Error, please see log." ahead of any break text.
  std::string message = Status->LastError.empty() ? "" : "Error, please see log.    ";
  message += Status->BreakMessage;
  if (!message.empty()) Monitor.SetMessage(message);
}

}  // namespace vellutab
