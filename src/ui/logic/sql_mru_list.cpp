/*
 * Reads and extends the recent SQL file list kept in the user settings store under kKey.
 */
#include "ui/logic/sql_mru_list.h"

#include "platform/settings_store.h"

namespace vellutab {

void TSqlMruList::Add(std::string_view path) {
  SettingsStore::User().AddRecent(kKey, path);
}

std::vector<std::string> TSqlMruList::Items() const {
  return SettingsStore::User().RecentItems(kKey);
}

}  // namespace vellutab
