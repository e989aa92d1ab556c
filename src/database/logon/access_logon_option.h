#pragma once

#include <string>
#include <string_view>

#include "database/logon/logon_option.h"

namespace vellutab {

// The logon options of an Access database file.
class TAccessDBLogonOption : public TDBLogonOption {
 public:
  // Empty Database: "Please choose Access file."; a missing file: "File <path> not exists.".
  bool Validate() override;
  // "access_username" / "access_password" / "access_database", each falling back to the name
  // without "access_" when empty; "access_unicode" lower-cased, "False" when empty. Values are
  // trimmed.
  void LoadFromParams(const CommandArguments& params) override;
  // A blank, then access_username, access_password, access_database and access_unicode, each
  // written name="value" and separated by one blank. The password never appears: its value is
  // "******" when there is one and empty otherwise, so the text can be shown and logged. A command
  // line that needs the password leaves these arguments out and lets the run log on from the
  // session file's "TargetDB" section, where the password is stored enciphered.
  std::string GetParamsText() const override;
  std::string GetDBType() const override { return "Access"; }

  std::string_view ClassName() const override { return "TAccessDBLogonOption"; }

 protected:
  void ReadRegistryValues(const SettingsStore& store, const std::string& key) override;
  void WriteRegistryValues(SettingsStore& store, const std::string& key) const override;
  void ReadIniValues(const TMyIniFile& ini, const std::string& section) override;
  void WriteIniValues(TMyIniFile& ini, const std::string& section) const override;

 public:
  std::string Username;  // empty for files without user-level security
  std::string Database;  // full path of the .mdb or .accdb file
};

// The stand-in for a password in texts shown to people.
inline constexpr std::string_view kMaskedPassword = "******";

// The connection's "DriverVersion" for an Access file: "dvAccdb" when its extension is ".accdb"
// in any letter case, otherwise "dvAuto".
std::string AccessDriverVersion(std::string_view database);

// Registers TAccessDBLogonOption under its role name "DBLogonOption".
void RegisterAccessLogonClasses();

}  // namespace vellutab
