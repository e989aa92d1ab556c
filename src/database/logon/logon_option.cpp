/*
 * Stores and restores logon options in the user settings store and in session (ini) files. The
 * Load and Save methods pick the place, a per-entry registry key or a file section, and call the
 * virtual Read and Write value methods, in which each derived class calls its base first and then
 * adds its own values. Non-empty passwords are written enciphered with the encrypted flag set to
 * true, and are deciphered on reading only when that flag was stored. A session file that will
 * hold a secret is made owner-only before it is written.
 */
#include "database/logon/logon_option.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "database/logon/password_cipher.h"
#include "database/logon/recent_databases.h"
#include "database/logon/registry_values.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "platform/text.h"

namespace vellutab {
namespace {

namespace reg = registry_values;

// Read and write for the owner, nothing for group or others.
constexpr mode_t kOwnerOnly = 0600;

// Stored passwords are enciphered unless they come from an older file that kept them plain.
std::string StoredToPlain(const std::string& stored, bool encrypted) {
  // An empty stored value stays empty whatever the flag says; with the flag false, the stored text
  // is taken as the password as it stands.
  return (encrypted && !stored.empty()) ? DecryptPassword(stored) : stored;
}

// Creates the file when missing and takes every permission but the owner's away, before anything
// secret goes into it. Later writes replace the file but keep its permission bits.
void MakeOwnerOnly(const std::string& file_name) {
  // The 0600 mode given with O_CREAT applies only to a new file; the fchmod below also narrows a
  // file that already exists.
  const int fd = ::open(file_name.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, kOwnerOnly);
  // A file that cannot be created or opened stops the save before anything is written.
  if (fd < 0) throw Error("Cannot create " + files::IoErrorText(file_name));
  if (::fchmod(fd, kOwnerOnly) != 0) {
    const std::string message = "Cannot protect " + files::IoErrorText(file_name);
    ::close(fd);
    throw Error(message);
  }
  ::close(fd);
}

}  // namespace

void TLogonOption::LoadFromRegistry(const std::string& entry) {
  const SettingsStore& store = SettingsStore::User();
  // The current key is tried first. The legacy spelling is used only when the current key is
  // missing and the legacy key exists; otherwise reading goes ahead on the missing current key.
  std::string key = EntryKey(entry);
  if (!store.KeyExists(key)) {
    // Entries saved by older versions spelled "\" of the title differently.
    const std::string legacy = GetRegistryKey() + "\\" + LegacyRecentEntryKeyName(entry);
    if (store.KeyExists(legacy)) key = legacy;
  }
  // ReadRegistryValues is virtual, so derived options read their own values under the chosen key
  // as well.
  ReadRegistryValues(store, key);
}

void TLogonOption::SaveToRegistry(const std::string& entry) const {
  // Saving always uses the current spelling, so an entry read from a legacy key is written under
  // the new one.
  WriteRegistryValues(SettingsStore::User(), EntryKey(entry));
}

void TLogonOption::LoadFromIni(const std::string& file_name, const std::string& section) {
  // The name is expanded to a full path before the file is opened.
  LoadFromIni(TMyIniFile(paths::ExpandFileName(file_name)), section);
}

void TLogonOption::LoadFromIni(const TMyIniFile& ini, const std::string& section) {
  ReadIniValues(ini, section);
}

void TLogonOption::SaveToIni(const std::string& file_name, const std::string& section) const {
  const std::string full_name = paths::ExpandFileName(file_name);
  // The permission change comes before TMyIniFile writes, so the password or SSH password only
  // goes into an owner-only file; whether one is written is decided by the virtual WritesSecret.
  if (WritesSecret()) MakeOwnerOnly(full_name);
  TMyIniFile ini(full_name);
  WriteIniValues(ini, section);
}

std::string TLogonOption::GetDescription() const {
  // The base option has no description; TDBLogonOption supplies one.
  return {};
}

std::string TLogonOption::EntryKey(const std::string& entry) const {
  // Each recent entry has its own subkey under the type's list key.
  return GetRegistryKey() + "\\" + RecentEntryKeyName(entry);
}

void TLogonOption::ReadRegistryValues(const SettingsStore& store, const std::string& key) {
  // Both flags are read before the password, because StoredToPlain needs the encrypted flag.
  SavePassword = reg::ReadFlag(store, key, "Save Password");
  PasswordEncrypted = reg::ReadFlag(store, key, "PasswordEncrypted");
  Password = StoredToPlain(reg::ReadText(store, key, "Password"), PasswordEncrypted);
}

void TLogonOption::WriteRegistryValues(SettingsStore& store, const std::string& key) const {
  reg::WriteFlag(store, key, "Save Password", SavePassword);
  // The flag is stored as true whatever was read, because the password below is either enciphered
  // or empty; the password is kept only when SavePassword is set and it is not empty.
  reg::WriteFlag(store, key, "PasswordEncrypted", true);
  reg::WriteText(store, key, "Password",
                 (SavePassword && !Password.empty()) ? EncryptPassword(Password) : "");
}

void TLogonOption::ReadIniValues(const TMyIniFile& ini, const std::string& section) {
  SavePassword = ini.ReadBool(section, "SavePassword", false);
  PasswordEncrypted = ini.ReadBool(section, "PasswordEncrypted", false);
  Password = StoredToPlain(ini.ReadString(section, "Password", ""), PasswordEncrypted);
}

// A session file gets the password whatever SavePassword says: a command-line run has no other
// way to learn it.
void TLogonOption::WriteIniValues(TMyIniFile& ini, const std::string& section) const {
  ini.WriteBool(section, "SavePassword", SavePassword);
  ini.WriteBool(section, "PasswordEncrypted", true);
  ini.WriteString(section, "Password", Password.empty() ? "" : EncryptPassword(Password));
}

std::string TDBLogonOption::GetRegistryKey() const {
  // The list key ends in the type and "List"; two type names are shortened first, so "PostgreSQL"
  // gives "PostgresList" and "Access" gives "AccessList".
  std::string type = GetDBType();
  if (type == "PostgreSQL") type = "Postgres";
  if (type == "SQL Server") type = "SqlServer";
  return "Software\\Dunmarra\\" + type + "List";
}

std::string TDBLogonOption::GetDescription() const {
  // UseUnicode appears as the stored text, for example "False" or "true".
  return "DBType: " + GetDBType() + ", UseSSH: " + BoolToText(UseSSH) +
         ", UseUnicode: " + UseUnicode;
}

bool TDBLogonOption::UseUnicodeFlag() const {
  // "True" and "False" match without regard to case. Any other text counts as true only when
  // ParseIniInteger reads a non-zero number from it and the text does not start with "$"; for
  // example "1" gives true, while "0" and "abc" give false.
  if (text::SameText(UseUnicode, "True")) return true;
  if (text::SameText(UseUnicode, "False")) return false;
  const auto number = ParseIniInteger(UseUnicode);
  return number && UseUnicode.front() != '$' && *number != 0;
}

bool TDBLogonOption::WritesSecret() const {
  // Adds the SSH password, which counts only when UseSSH is set, to whatever the base reports.
  return TLogonOption::WritesSecret() || (UseSSH && !SSHOption.Password.empty());
}

void TDBLogonOption::ReadRegistryValues(const SettingsStore& store, const std::string& key) {
  TLogonOption::ReadRegistryValues(store, key);
  // UseUnicode is held as text, so the stored flag becomes "True" or "False"; writing turns it
  // back into a flag through UseUnicodeFlag.
  UseUnicode = reg::ReadFlag(store, key, "UseUnicode") ? "True" : "False";
  UseSSH = reg::ReadFlag(store, key, "UseSSH");
  // Without SSH, the SSH fields are neither read nor reset, so they keep the values they had
  // before.
  if (!UseSSH) return;
  SSHOption.Host = reg::ReadText(store, key, "SSHHost");
  // The port is 22 when the key has no SSHPort value.
  SSHOption.Port = reg::ReadDword(store, key, "SSHPort", 22);
  SSHOption.UserName = reg::ReadText(store, key, "SSHUserName");
  SSHOption.SavePassword = reg::ReadFlag(store, key, "SSHSavePassword");
  SSHOption.PasswordEncrypted = reg::ReadFlag(store, key, "SSHPasswordEncrypted");
  SSHOption.Password =
      StoredToPlain(reg::ReadText(store, key, "SSHPassword"), SSHOption.PasswordEncrypted);
}

void TDBLogonOption::WriteRegistryValues(SettingsStore& store, const std::string& key) const {
  TLogonOption::WriteRegistryValues(store, key);
  reg::WriteFlag(store, key, "UseUnicode", UseUnicodeFlag());
  reg::WriteFlag(store, key, "UseSSH", UseSSH);
  // When SSH is off, none of the SSH values are written under the key.
  if (!UseSSH) return;
  reg::WriteText(store, key, "SSHHost", SSHOption.Host);
  reg::WriteDword(store, key, "SSHPort", SSHOption.Port);
  reg::WriteText(store, key, "SSHUserName", SSHOption.UserName);
  reg::WriteFlag(store, key, "SSHSavePassword", SSHOption.SavePassword);
  reg::WriteFlag(store, key, "SSHPasswordEncrypted", true);
  reg::WriteText(store, key, "SSHPassword",
                 (SSHOption.SavePassword && !SSHOption.Password.empty())
                     ? EncryptPassword(SSHOption.Password)
                     : "");
}

void TDBLogonOption::ReadIniValues(const TMyIniFile& ini, const std::string& section) {
  TLogonOption::ReadIniValues(ini, section);
  UseUnicode = ini.ReadBool(section, "UseUnicode", false) ? "True" : "False";
  UseSSH = ini.ReadBool(section, "UseSSH", false);
  if (!UseSSH) return;
  SSHOption.Host = ini.ReadString(section, "SSHHost", "");
  // Missing session-file keys fall back the same way as in the registry, with port 22.
  SSHOption.Port = ini.ReadInteger(section, "SSHPort", 22);
  SSHOption.UserName = ini.ReadString(section, "SSHUserName", "");
  SSHOption.SavePassword = ini.ReadBool(section, "SSHSavePassword", false);
  SSHOption.PasswordEncrypted = ini.ReadBool(section, "SSHPasswordEncrypted", false);
  SSHOption.Password =
      StoredToPlain(ini.ReadString(section, "SSHPassword", ""), SSHOption.PasswordEncrypted);
}

void TDBLogonOption::WriteIniValues(TMyIniFile& ini, const std::string& section) const {
  TLogonOption::WriteIniValues(ini, section);
  ini.WriteBool(section, "UseUnicode", UseUnicodeFlag());
  ini.WriteBool(section, "UseSSH", UseSSH);
  // Only the session file records DBType; in the registry, the key path already names the type.
  ini.WriteString(section, "DBType", GetDBType());
  if (!UseSSH) return;
  ini.WriteString(section, "SSHHost", SSHOption.Host);
  ini.WriteInteger(section, "SSHPort", SSHOption.Port);
  ini.WriteString(section, "SSHUserName", SSHOption.UserName);
  ini.WriteBool(section, "SSHSavePassword", SSHOption.SavePassword);
  ini.WriteBool(section, "SSHPasswordEncrypted", true);
  // As with the logon password, the session file gets the SSH password enciphered whatever
  // SSHSavePassword says; only an empty password is written empty.
  ini.WriteString(section, "SSHPassword",
                  SSHOption.Password.empty() ? "" : EncryptPassword(SSHOption.Password));
}

}  // namespace vellutab
