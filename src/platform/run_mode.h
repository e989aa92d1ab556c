#pragma once

namespace vellutab {

// Whether the interactive program is running (false for command-line runs and before start).
// The application object sets it; layers below it read it to behave as each kind of run needs.
bool IsGuiMode();
void SetGuiMode(bool gui);

}  // namespace vellutab
