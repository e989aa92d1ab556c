#pragma once

// The outputer of command-line runs started from a terminal: besides the log lines it keeps one
// line on standard error up to date with the rows converted, the rate and the time elapsed.

#include "engine/outputers.h"

namespace vellutab {

class TTerminalProgressOutputer : public TLogConvertOutputer {
 public:
  void HandleProgress() override;
  // Ends the progress line, then writes the log's end line.
  void HandleEnd() override;

 private:
  double last_shown_ms_ = -1;
  bool line_open_ = false;
};

// True when standard error is a terminal.
bool StandardErrorIsTerminal();

}  // namespace vellutab
