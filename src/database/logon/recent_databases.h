#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_store.h"

// The per-user list of recent databases: one key per remembered connection below the list key
// (TDBLogonOption::GetRegistryKey), named after the connection's title, and the value naming the
// last successful connection.
namespace vellutab {

// Name of the key of a remembered connection: its title with every "\" written "//", since "\"
// separates key names. A Linux path holding "//" therefore lists with "\" there.
std::string RecentEntryKeyName(std::string_view title);
// The title a key name stands for: every "//", then every "_$slash$_" (older entries), read as
// "\".
std::string RecentEntryTitle(std::string_view key_name);
// The older spelling of a key name: every "\" of the title written "_$slash$_".
std::string LegacyRecentEntryKeyName(std::string_view title);

// Titles of the remembered connections under `list_key`, in the order they were first saved;
// a key named "LastTime" is not a connection.
std::vector<std::string> ListRecentDatabases(const SettingsStore& store, std::string_view list_key);

// Name of the value holding the title of the last successful connection: "Last" + role +
// "Server". The role ("Source" or "Dest") is empty when the program has a single database.
std::string LastServerValueName(std::string_view role = "");
// The title of the last successful connection; empty when none is kept.
std::string ReadLastServer(const SettingsStore& store, std::string_view list_key,
                           std::string_view role = "");
void WriteLastServer(SettingsStore& store, std::string_view list_key, std::string_view title,
                     std::string_view role = "");

}  // namespace vellutab
