#pragma once

#include <string>
#include <string_view>

#include "platform/settings_store.h"

// Typed values of the settings store as the logon options keep them: DWORD values (flags and
// port numbers) are stored as decimal texts, everything else as plain text.
namespace vellutab::registry_values {

// The value, or empty when it is missing. Reading never creates anything.
std::string ReadText(const SettingsStore& store, std::string_view key, std::string_view name);
// The number, or `default_value` when the value is missing or not a decimal number.
int ReadDword(const SettingsStore& store, std::string_view key, std::string_view name,
              int default_value);
// True for a number other than 0; false when missing or not a number.
bool ReadFlag(const SettingsStore& store, std::string_view key, std::string_view name);

void WriteText(SettingsStore& store, std::string_view key, std::string_view name,
               std::string_view value);
void WriteDword(SettingsStore& store, std::string_view key, std::string_view name, int value);
void WriteFlag(SettingsStore& store, std::string_view key, std::string_view name, bool value);

}  // namespace vellutab::registry_values
