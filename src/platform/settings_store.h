#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

// The per-user settings store: named values under key paths such as
// "Software\Dunmarra\Vellutab", the way the program once kept them in the user's registry.
// Key paths and value names match without regard to case.
//
// Everything lives in one INI file, one section per key path, created with owner-only
// permissions (it holds enciphered passwords). Every change re-reads the file under an exclusive
// lock and replaces it atomically, so two processes writing at once lose nothing.
class SettingsStore {
 public:
  explicit SettingsStore(std::string file_name);

  // The store of the current user: "settings.ini" in the product's configuration folder.
  static SettingsStore& User();

  const std::string& FileName() const { return file_name_; }

  std::optional<std::string> ReadValue(std::string_view key, std::string_view name) const;
  // Creates the key when missing. Raises Error when the store cannot be written.
  void WriteValue(std::string_view key, std::string_view name, std::string_view value);

  // Opens the key, creating it when missing; returns the value, or writes it as empty and
  // returns empty when it does not exist yet.
  std::string ReadOrCreate(std::string_view key, std::string_view name);

  bool KeyExists(std::string_view key) const;
  // Names of the keys directly below `key`, in the order they were created.
  std::vector<std::string> SubKeys(std::string_view key) const;

  // A most-recently-used list kept under `key`: newest first.
  std::vector<std::string> RecentItems(std::string_view key) const;
  // Puts `item` at the front, drops its older copy (exact comparison) and keeps at most
  // `max_count` entries.
  void AddRecent(std::string_view key, std::string_view item, std::size_t max_count = 10);

 private:
  std::string file_name_;
};

// The per-user store's value of a key path; reading creates the key and leaves an empty value
// behind when the value was missing.
std::string ReadRegString(std::string_view key, std::string_view name);
void WriteRegString(std::string_view key, std::string_view name, std::string_view value);

// Booleans kept as text: written "-1" / "0", read as true only for "-1" or "True" in any case.
bool TextToBool(std::string_view text);
std::string BoolToText(bool value);

}  // namespace vellutab
