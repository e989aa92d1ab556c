#pragma once

// What the start dialog offers: the two wizards, the saved sessions of each kind with their
// recent lists, and whether the dialog opens when the program starts.

#include <string>
#include <vector>

namespace vellutab {

// What the user chose in the start dialog.
struct TStartTaskChoice {
  enum class Kind { None, Wizard1To1, WizardNTo1, OpenSession1To1, OpenSessionNTo1 };
  Kind What = Kind::None;
  std::string SessionPath;  // a recent session; empty: ask for the file
};

// The user's "Do not show on start", kept as "NotShowLaunch" (read once; a missing value is
// created empty and means the dialog shows).
bool ShowOnStart();
void SetShowOnStart(bool show);

// The recent sessions of a kind, newest first, as the session files' saving and loading keep
// them.
std::vector<std::string> RecentSessions(bool n_to_1);

}  // namespace vellutab
