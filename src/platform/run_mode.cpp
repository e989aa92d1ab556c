/*
 * Keeps the process-wide interactive-run flag in a function-local static, which is false until
 * SetGuiMode is called.
 */
#include "platform/run_mode.h"

namespace vellutab {
namespace {

bool& GuiMode() {
  static bool gui = false;
  return gui;
}

}  // namespace

bool IsGuiMode() {
  return GuiMode();
}

void SetGuiMode(bool gui) {
  GuiMode() = gui;
}

}  // namespace vellutab
