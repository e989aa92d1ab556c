#pragma once

#include <string>
#include <string_view>

#include "model/class_registry.h"

namespace vellutab {

class CommandArguments;
class SettingsStore;
class TMyIniFile;

// Settings of the SSH tunnel a server connection may go through. Access connections never use
// one, but the settings are kept and stored like every other option.
struct TSSHConnectionOption {
  std::string Host;
  int Port = 22;
  std::string UserName;
  bool SavePassword = false;
  std::string Password;  // plain, in memory only
  bool PasswordEncrypted = false;
};

// What is needed to log on to a database, and its three stores: an entry of the per-user list of
// recent databases (settings store), a section of a session file, and command-line parameters.
// Passwords are plain in memory and enciphered by the password cipher wherever they are stored.
class TLogonOption : public TObject {
 public:
  // Key path of the recent-database list.
  virtual std::string GetRegistryKey() const = 0;
  // Whether the options can be used to log on; sets ErrorMessage when not.
  virtual bool Validate() = 0;
  // Reads / writes the entry `entry` (a connection title) of the recent-database list of the
  // current user's settings store.
  virtual void LoadFromRegistry(const std::string& entry);
  virtual void SaveToRegistry(const std::string& entry) const;
  // Reads / writes a section of a session file. A file that receives a password is made readable
  // by its owner only before the password is written.
  virtual void LoadFromIni(const std::string& file_name, const std::string& section);
  // Reads a section of a session file that has been read already.
  void LoadFromIni(const TMyIniFile& ini, const std::string& section);
  virtual void SaveToIni(const std::string& file_name, const std::string& section) const;
  virtual std::string GetCaption() const = 0;
  // Reads the options from command-line arguments ("name=value" entries).
  virtual void LoadFromParams(const CommandArguments& params) = 0;
  // The options as command-line arguments, for showing to the user. Never holds the password.
  virtual std::string GetParamsText() const = 0;
  // One line for the log; never holds a password.
  virtual std::string GetDescription() const;

  std::string_view ClassName() const override { return "TLogonOption"; }

 protected:
  // Key path of a recent-database entry.
  std::string EntryKey(const std::string& entry) const;
  // Every level reads and writes its own values after those of the level below.
  virtual void ReadRegistryValues(const SettingsStore& store, const std::string& key);
  virtual void WriteRegistryValues(SettingsStore& store, const std::string& key) const;
  virtual void ReadIniValues(const TMyIniFile& ini, const std::string& section);
  virtual void WriteIniValues(TMyIniFile& ini, const std::string& section) const;
  // Whether SaveToIni writes a password.
  virtual bool WritesSecret() const { return !Password.empty(); }

 public:
  std::string Password;            // plain, in memory only
  bool SavePassword = false;       // keep the password in the recent-database list
  bool PasswordEncrypted = false;  // the stored password just read was enciphered
  std::string ErrorMessage;        // why the last Validate failed
};

// The logon options of a database kind, applied to the data-access layer's connection.
class TDBLogonOption : public TLogonOption {
 public:
  // "Software\Dunmarra\" + database type + "List"; "PostgreSQL" is written "Postgres" and
  // "SQL Server" "SqlServer".
  std::string GetRegistryKey() const override;
  std::string GetCaption() const override { return GetDBType(); }
  // "DBType: <type>, UseSSH: <-1|0>, UseUnicode: <text>".
  std::string GetDescription() const override;
  virtual std::string GetDBType() const = 0;

  // UseUnicode read as a boolean: "True"/"False" in any case or a whole number (other than 0 is
  // true); anything else is false.
  bool UseUnicodeFlag() const;

  std::string_view ClassName() const override { return "TDBLogonOption"; }

 protected:
  void ReadRegistryValues(const SettingsStore& store, const std::string& key) override;
  void WriteRegistryValues(SettingsStore& store, const std::string& key) const override;
  void ReadIniValues(const TMyIniFile& ini, const std::string& section) override;
  void WriteIniValues(TMyIniFile& ini, const std::string& section) const override;
  bool WritesSecret() const override;

 public:
  // "True" or "False" (from the command line: as given, lower-cased), handed to the connection
  // unchanged.
  std::string UseUnicode = "False";
  bool UseSSH = false;
  TSSHConnectionOption SSHOption;
};

}  // namespace vellutab
