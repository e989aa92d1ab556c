/*
 * Backs the registry-like settings store with one INI file. Each key path becomes a
 * percent-escaped section name, and each value is escaped and written inside quotes. Reads load
 * the file without a lock. Every change goes through Modify: it takes an exclusive flock on a
 * sibling ".lock" file, reloads the INI text, applies the change, and writes the whole file
 * atomically with owner-only permissions. Most-recently-used lists are stored as slots "MRU0",
 * "MRU1" and so on, and a list ends at the first slot that is missing or empty.
 */
#include "platform/settings_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace vellutab {
namespace {

constexpr unsigned kOwnerOnly = 0600;
constexpr std::string_view kRecentPrefix = "MRU";

// Percent-escapes the bytes that would change how an INI line reads. Names also escape the
// characters that end a key or a section name.
std::string Escape(std::string_view raw, bool is_name) {
  std::string out;
  for (const char c : raw) {
    // For example the name "a=b" becomes "a%3Db", and the value "50%" becomes "50%25"; escaping
    // '%' itself keeps Unescape from misreading original text.
    const bool special =
        c == '%' || c == '\r' || c == '\n' || (is_name && (c == '=' || c == '[' || c == ']'));
    if (!special) {
      out += c;
      continue;
    }
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    out += hex;
  }
  return out;
}

std::string Unescape(std::string_view escaped) {
  std::string out;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '%' && i + 2 < escaped.size()) {
      const std::string hex(escaped.substr(i + 1, 2));
      char* end = nullptr;
      const long code = std::strtol(hex.c_str(), &end, 16);  // NOLINT(google-runtime-int)
      // Only two valid hex digits are decoded; a text such as "%zz" is copied unchanged.
      if (end == hex.c_str() + 2) {
        out += static_cast<char>(code);
        i += 2;
        continue;
      }
    }
    out += escaped[i];
  }
  return out;
}

// Values are always written inside double quotes, so blanks at their ends and quotes of their own
// survive the dialect's trimming and unquoting.
std::string EncodeValue(std::string_view value) {
  return "\"" + Escape(value, false) + "\"";
}

std::string SectionOf(std::string_view key) {
  return Escape(key, true);
}

IniText Load(const std::string& file_name) {
  // A missing file reads as an empty store instead of an error.
  if (!files::FileExists(file_name)) return IniText();
  return IniText(files::ReadWholeFile(file_name));
}

// Holds an exclusive lock on the store's lock file for the lifetime of the object.
class StoreLock {
 public:
  // The lock is taken on a separate file because the store file itself is replaced on each write;
  // a lock on the old file would not cover the new one.
  explicit StoreLock(const std::string& file_name) : fd_(OpenLockFile(file_name)) {
    if (fd_ < 0)
      throw Error("Cannot open settings lock " + files::IoErrorText(file_name + ".lock"));
    // A signal that interrupts the wait for the lock just repeats the wait.
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) throw Error("Cannot lock settings " + files::IoErrorText(file_name));
    }
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  ~StoreLock() { ::close(fd_); }  // closing releases the lock

 private:
  // The folder is made again when it went away while the program ran.
  static int OpenLockFile(const std::string& file_name) {
    const std::string folder = paths::ExtractFilePath(file_name);
    if (!folder.empty() && !files::DirectoryExists(folder)) files::ForceDirectories(folder);
    return ::open((file_name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kOwnerOnly);
  }

  int fd_;
};

void Modify(const std::string& file_name, const std::function<bool(IniText&)>& change) {
  const StoreLock lock(file_name);
  IniText ini = Load(file_name);
  // The file is rewritten only when the change reports it altered something.
  if (change(ini)) files::WriteFileAtomic(file_name, ini.Text(), kOwnerOnly);
}

}  // namespace

SettingsStore::SettingsStore(std::string file_name) : file_name_(std::move(file_name)) {}

SettingsStore& SettingsStore::User() {
  static SettingsStore store(paths::ConfigDir() + "settings.ini");
  return store;
}

std::optional<std::string> SettingsStore::ReadValue(std::string_view key,
                                                    std::string_view name) const {
  const auto value = Load(file_name_).Find(SectionOf(key), Escape(name, true));
  if (!value) return std::nullopt;
  return Unescape(*value);
}

void SettingsStore::WriteValue(std::string_view key, std::string_view name,
                               std::string_view value) {
  Modify(file_name_, [&](IniText& ini) {
    ini.Set(SectionOf(key), Escape(name, true), EncodeValue(value));
    return true;
  });
}

std::string SettingsStore::ReadOrCreate(std::string_view key, std::string_view name) {
  // Fast path without the lock; a missing value is checked again under the lock below.
  if (auto value = ReadValue(key, name)) return *value;
  std::string result;
  Modify(file_name_, [&](IniText& ini) {
    // Another process may have written the value since the unlocked read.
    if (const auto existing = ini.Find(SectionOf(key), Escape(name, true))) {
      result = Unescape(*existing);
      return false;
    }
    ini.Set(SectionOf(key), Escape(name, true), EncodeValue(""));
    return true;
  });
  return result;
}

bool SettingsStore::KeyExists(std::string_view key) const {
  return Load(file_name_).HasSection(SectionOf(key));
}

std::vector<std::string> SettingsStore::SubKeys(std::string_view key) const {
  // Example: under "A", the sections "A\B", "A\B\C" and "a\D" give ["B", "D"]; "A" itself fails
  // the size check, and the second "B" is dropped as a duplicate in any case.
  const std::string prefix = std::string(key) + "\\";
  std::vector<std::string> names;
  for (const std::string& section : Load(file_name_).SectionNames()) {
    // Section names are stored escaped, so they are decoded before being compared with the plain
    // key.
    const std::string path = Unescape(section);
    if (path.size() <= prefix.size() || !text::SameText(path.substr(0, prefix.size()), prefix)) {
      continue;
    }
    std::string child = path.substr(prefix.size());
    child = child.substr(0, child.find('\\'));
    const bool known = std::any_of(names.begin(), names.end(),
                                   [&](const std::string& n) { return text::SameText(n, child); });
    if (!known) names.push_back(child);
  }
  return names;
}

std::vector<std::string> SettingsStore::RecentItems(std::string_view key) const {
  const IniText ini = Load(file_name_);
  std::vector<std::string> items;
  for (std::size_t i = 0;; ++i) {
    const auto value = ini.Find(SectionOf(key), std::string(kRecentPrefix) + std::to_string(i));
    // The list stops at the first missing or empty slot, even if later slots hold values.
    if (!value || value->empty()) return items;
    items.push_back(Unescape(*value));
  }
}

void SettingsStore::AddRecent(std::string_view key, std::string_view item, std::size_t max_count) {
  Modify(file_name_, [&](IniText& ini) {
    const auto slot = [](std::size_t i) { return std::string(kRecentPrefix) + std::to_string(i); };
    // The new item goes first, followed by the old entries in their order with any exact copy of
    // it left out.
    std::vector<std::string> items{std::string(item)};
    std::size_t stored = 0;
    for (;; ++stored) {
      const auto value = ini.Find(SectionOf(key), slot(stored));
      if (!value || value->empty()) break;
      std::string old = Unescape(*value);
      if (old != item) items.push_back(std::move(old));
    }
    if (items.size() > max_count) items.resize(max_count);
    // Example: stored ["x", "y", "z"], AddRecent("y", max_count 2) gives items ["y", "x"]; the
    // loop runs to 3, so MRU0 = "y", MRU1 = "x" and MRU2 is emptied.
    for (std::size_t i = 0; i < std::max(items.size(), stored); ++i) {
      // Slots past the new end are emptied: a list ends at its first empty slot.
      ini.Set(SectionOf(key), slot(i), EncodeValue(i < items.size() ? items[i] : ""));
    }
    return true;
  });
}

std::string ReadRegString(std::string_view key, std::string_view name) {
  return SettingsStore::User().ReadOrCreate(key, name);
}

void WriteRegString(std::string_view key, std::string_view name, std::string_view value) {
  SettingsStore::User().WriteValue(key, name, value);
}

bool TextToBool(std::string_view text) {
  // "-1" must match exactly, while "True" matches in any ASCII case; every other text, including
  // "1", reads as false.
  return text == "-1" || text::SameText(text, "True");
}

std::string BoolToText(bool value) {
  return value ? "-1" : "0";
}

}  // namespace vellutab
