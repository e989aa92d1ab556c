/*
 * Converts connection titles to settings-store key names and back, lists the remembered
 * connections under a list key, and reads or writes the value naming the last successful
 * connection, all through the SettingsStore passed in.
 */
#include "database/logon/recent_databases.h"

namespace vellutab {
namespace {

// Replaces non-overlapping matches from left to right and never rescans inserted text; each caller
// here passes a non-empty `from`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t found = text.find(from); found != std::string_view::npos;
       found = text.find(from, start)) {
    out.append(text.substr(start, found - start));
    out.append(to);
    start = found + from.size();
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace

std::string RecentEntryKeyName(std::string_view title) {
  return ReplaceAll(title, "\\", "//");
}

std::string RecentEntryTitle(std::string_view key_name) {
  return ReplaceAll(ReplaceAll(key_name, "//", "\\"), "_$slash$_", "\\");
}

std::string LegacyRecentEntryKeyName(std::string_view title) {
  return ReplaceAll(title, "\\", "_$slash$_");
}

std::vector<std::string> ListRecentDatabases(const SettingsStore& store,
                                             std::string_view list_key) {
  std::vector<std::string> titles;
  for (const std::string& name : store.SubKeys(list_key)) {
    if (name != "LastTime") titles.push_back(RecentEntryTitle(name));
  }
  return titles;
}

// Role "Source" gives "LastSourceServer"; the default empty role gives "LastServer".
std::string LastServerValueName(std::string_view role) {
  return "Last" + std::string(role) + "Server";
}

std::string ReadLastServer(const SettingsStore& store, std::string_view list_key,
                           std::string_view role) {
  return store.ReadValue(list_key, LastServerValueName(role)).value_or("");
}

void WriteLastServer(SettingsStore& store, std::string_view list_key, std::string_view title,
                     std::string_view role) {
  store.WriteValue(list_key, LastServerValueName(role), title);
}

}  // namespace vellutab
