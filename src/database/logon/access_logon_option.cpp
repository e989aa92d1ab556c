/*
 * Reads, checks, stores and describes the logon options of an Access file. Command-line values
 * come through AccessParam, which prefers the "access_"-prefixed name. The registry and
 * session-file methods call the base class first, for the password, Unicode and SSH values, and
 * then add the user name and the database path. GetParamsText masks the password, and
 * AccessDriverVersion picks the driver from the file's extension.
 */
#include "database/logon/access_logon_option.h"

#include "arguments/command_arguments.h"
#include "database/db_helper.h"
#include "database/logon/registry_values.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace vellutab {
namespace {

namespace reg = registry_values;

// `name`, or the same name without "access_" when that is empty.
std::string AccessParam(const CommandArguments& params, std::string_view name) {
  // For example, database=a.mdb alone gives a.mdb; when access_database is also given and is not
  // empty, its value wins.
  std::string value = params.Value("access_" + std::string(name));
  return value.empty() ? params.Value(name) : value;
}

// Gives name="value", for example access_unicode="false".
std::string QuotedPair(std::string_view name, std::string_view value) {
  return std::string(name) + "=\"" + std::string(value) + "\"";
}

}  // namespace

bool TAccessDBLogonOption::Validate() {
  // The empty check comes first, so a file that was never chosen gets its own message rather than
  // the not-exists one.
  if (Database.empty()) {
    ErrorMessage = "Please choose Access file.";
    return false;
  }
  if (!files::FileExists(Database)) {
    ErrorMessage = "File " + Database + " not exists.";
    return false;
  }
  return true;
}

void TAccessDBLogonOption::LoadFromParams(const CommandArguments& params) {
  Username = AccessParam(params, "username");
  Password = AccessParam(params, "password");
  Database = AccessParam(params, "database");
  const std::string unicode = params.Value("access_unicode");
  // Only access_unicode is read, with no fallback to an unprefixed name; UseUnicodeFlag later
  // reads True and False without regard to case, so the lower-casing does not change the flag.
  UseUnicode = unicode.empty() ? "False" : text::LowerCase(unicode);
}

std::string TAccessDBLogonOption::GetParamsText() const {
  // Only whether there is a password shows: any non-empty one becomes "******".
  const std::string_view password = Password.empty() ? "" : kMaskedPassword;
  return " " + QuotedPair("access_username", Username) + " " +
         QuotedPair("access_password", password) + " " + QuotedPair("access_database", Database) +
         " " + QuotedPair("access_unicode", UseUnicode);
}

void TAccessDBLogonOption::ReadRegistryValues(const SettingsStore& store, const std::string& key) {
  // The base reads the password, Unicode and SSH values under the same key; only the user name and
  // the path are added here.
  TDBLogonOption::ReadRegistryValues(store, key);
  Username = reg::ReadText(store, key, "Username");
  Database = reg::ReadText(store, key, "Database");
}

void TAccessDBLogonOption::WriteRegistryValues(SettingsStore& store, const std::string& key) const {
  TDBLogonOption::WriteRegistryValues(store, key);
  reg::WriteText(store, key, "Username", Username);
  reg::WriteText(store, key, "Database", Database);
}

void TAccessDBLogonOption::ReadIniValues(const TMyIniFile& ini, const std::string& section) {
  // The same split as the registry methods: the base handles the shared values, and missing keys
  // give empty texts here.
  TDBLogonOption::ReadIniValues(ini, section);
  Username = ini.ReadString(section, "Username", "");
  Database = ini.ReadString(section, "Database", "");
}

void TAccessDBLogonOption::WriteIniValues(TMyIniFile& ini, const std::string& section) const {
  TDBLogonOption::WriteIniValues(ini, section);
  ini.WriteString(section, "Username", Username);
  ini.WriteString(section, "Database", Database);
}

std::string AccessDriverVersion(std::string_view database) {
  // For example, "Shop.ACCDB" gives "dvAccdb", while "shop.mdb" or a name without an extension
  // gives "dvAuto".
  return text::LowerCase(paths::ExtractFileExt(database)) == ".accdb" ? "dvAccdb" : "dvAuto";
}

void RegisterAccessLogonClasses() {
  RegisterClass<TAccessDBLogonOption>(DbClassName("Access", "DBLogonOption"));
}

}  // namespace vellutab
