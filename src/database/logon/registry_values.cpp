/*
 * Thin typed wrappers over SettingsStore: numbers and flags are written as decimal text and parsed
 * back, so a flag is stored as "1" or "0".
 */
#include "database/logon/registry_values.h"

#include "platform/ini_file.h"

namespace vellutab::registry_values {

std::string ReadText(const SettingsStore& store, std::string_view key, std::string_view name) {
  return store.ReadValue(key, name).value_or("");
}

int ReadDword(const SettingsStore& store, std::string_view key, std::string_view name,
              int default_value) {
  const auto text = store.ReadValue(key, name);
  // A missing or empty value, or one starting with "$", yields the default without being parsed;
  // text that ParseIniInteger rejects also yields it.
  if (!text || text->empty() || text->front() == '$') return default_value;
  return ParseIniInteger(*text).value_or(default_value);
}

bool ReadFlag(const SettingsStore& store, std::string_view key, std::string_view name) {
  // The default of 0 makes a missing value read as false.
  return ReadDword(store, key, name, 0) != 0;
}

void WriteText(SettingsStore& store, std::string_view key, std::string_view name,
               std::string_view value) {
  store.WriteValue(key, name, value);
}

void WriteDword(SettingsStore& store, std::string_view key, std::string_view name, int value) {
  store.WriteValue(key, name, std::to_string(value));
}

void WriteFlag(SettingsStore& store, std::string_view key, std::string_view name, bool value) {
  WriteDword(store, key, name, value ? 1 : 0);
}

}  // namespace vellutab::registry_values
