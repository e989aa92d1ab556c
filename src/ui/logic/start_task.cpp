/*
 * Reads and writes the start dialog's "NotShowLaunch" setting under kProductKey and lists the
 * recent sessions of either kind.
 */
#include "ui/logic/start_task.h"

#include "platform/program_config.h"
#include "platform/settings_store.h"

namespace vellutab {

bool ShowOnStart() {
  // The stored value means "do not show", so it is negated; an empty value created on first read
  // gives true.
  return !TextToBool(SettingsStore::User().ReadOrCreate(kProductKey, "NotShowLaunch"));
}

// Writes the negation, so SetShowOnStart(false) stores BoolToText(true).
void SetShowOnStart(bool show) {
  SettingsStore::User().WriteValue(kProductKey, "NotShowLaunch", BoolToText(!show));
}

std::vector<std::string> RecentSessions(bool n_to_1) {
  return SettingsStore::User().RecentItems(n_to_1 ? kNTo1SessionListKey : kSessionListKey);
}

}  // namespace vellutab
