/*
 * Redraws one progress line on standard error, using a carriage return, at most once every 200 ms
 * while the line is open. HandleEnd forces a last redraw, ends the line with a newline, then lets
 * the base outputer write its end.
 */
#include "app/terminal_progress.h"

#include <cstdio>

#include <unistd.h>

#include "engine/convert_status.h"
#include "valueparse/value_utils.h"

namespace vellutab {

namespace {

constexpr double kRefreshMs = 200;

}  // namespace

void TTerminalProgressOutputer::HandleProgress() {
  const double elapsed = Status->ElapsedMs();
  if (line_open_ && last_shown_ms_ >= 0 && elapsed - last_shown_ms_ < kRefreshMs) return;
  last_shown_ms_ = elapsed;
  line_open_ = true;
  // For example, 5000 rows after 2500 ms gives 2000 rows/s; zero elapsed time shows 0.
  const double rate = elapsed > 0 ? Status->ConvertedRows * 1000.0 / elapsed : 0;
  std::fprintf(stderr, "\r%d rows  %.0f rows/s  %s ", Status->ConvertedRows, rate,
               FormatElapsed(elapsed).c_str());
  std::fflush(stderr);
}

void TTerminalProgressOutputer::HandleEnd() {
  if (line_open_) {
    last_shown_ms_ = -kRefreshMs;  // the final count is always shown
    HandleProgress();
    std::fputc('\n', stderr);
    line_open_ = false;
  }
  TLogConvertOutputer::HandleEnd();
}

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace vellutab
