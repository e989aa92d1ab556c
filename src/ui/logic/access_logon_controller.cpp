/*
 * Keeps the Access dialog's state between its Fields and the logon's Access option. InitControls
 * reads the recent list from the user settings, and SelectRecent loads an entry's option into
 * Fields. Connect copies Fields back and connects through the logon. Only on success does it
 * remember the option under the connection title and record that title as the last server.
 */
#include "ui/logic/access_logon_controller.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "database/access/access_creator.h"
#include "database/logon/access_logon_option.h"
#include "database/logon/db_logon.h"
#include "database/logon/recent_databases.h"
#include "log/log.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "platform/text.h"

namespace vellutab {

TAccessLogonController::TAccessLogonController(TDBLogon& logon) : logon_(logon) {}

TAccessDBLogonOption& TAccessLogonController::Option() const {
  // Every use of the option goes through this cast, so each method that touches the option throws
  // when the logon holds another kind's option.
  auto* access = dynamic_cast<TAccessDBLogonOption*>(&logon_.LogonOption());
  if (access == nullptr) throw Error("Cast Error: TObject to TAccessDBLogonOption");
  return *access;
}

void TAccessLogonController::InitControls() {
  const SettingsStore& store = SettingsStore::User();
  const std::string list_key = Option().GetRegistryKey();
  recent_ = ListRecentDatabases(store, list_key);
  // Reset first so that an empty list leaves no selection. Example: recent {"a", "b"} with last
  // "b" selects index 1; a last name not in the list selects 0.
  selected_ = -1;
  if (recent_.empty()) return;
  const std::string last = ReadLastServer(store, list_key);
  const auto found = std::find(recent_.begin(), recent_.end(), last);
  SelectRecent(found != recent_.end() ? static_cast<std::size_t>(found - recent_.begin()) : 0);
}

void TAccessLogonController::SelectRecent(std::size_t index) {
  // An index past the list leaves the selection and Fields as they are.
  if (index >= recent_.size()) return;
  selected_ = static_cast<int>(index);
  Option().LoadFromRegistry(recent_[index]);
  OptionToFields();
}

void TAccessLogonController::OptionToFields() {
  const TAccessDBLogonOption& option = Option();
  Fields.Username = option.Username;
  Fields.AccessFile = option.Database;
  Fields.UseUnicode = option.UseUnicodeFlag();
  Fields.Password = option.Password;
  Fields.SavePassword = option.SavePassword;
}

void TAccessLogonController::FieldsToOption() {
  TAccessDBLogonOption& option = Option();
  option.Username = Fields.Username;
  option.Database = Fields.AccessFile;
  // The option keeps the flag as text; OptionToFields reads it back through UseUnicodeFlag.
  option.UseUnicode = Fields.UseUnicode ? "True" : "False";
  option.Password = Fields.Password;
  option.SavePassword = Fields.SavePassword;
}

void TAccessLogonController::SetFormUseMode(TFormUseMode mode) {
  mode_ = mode;
  SetStatus(mode == TFormUseMode::fumConfig ? "" : "Not Connected.", StatusTone::Normal);
}

std::string TAccessLogonController::Caption() const {
  return mode_ == TFormUseMode::fumSingleLogon ? "Logon - Vellutab" : "";
}

std::string TAccessLogonController::ConnectCaption() const {
  return mode_ == TFormUseMode::fumConfig ? "Test Connection" : "Connect";
}

void TAccessLogonController::SetStatus(std::string text, StatusTone tone) {
  status_ = std::move(text);
  tone_ = tone;
}

void TAccessLogonController::BeforeConnect() const {
  const std::string& file = Fields.AccessFile;
  if (files::FileExists(file)) return;
  const std::string folder = paths::ExtractFilePath(file);
  // A bare file name has no folder, so only a named folder must exist; the missing file is then
  // created with the entered user and password.
  if (!folder.empty() && !files::DirectoryExists(folder)) {
    throw Error("Directory \"" + folder + "\" not exists.");
  }
  CreateAccessFile(file, Fields.Username, Fields.Password);
}

TAccessLogonController::ConnectResult TAccessLogonController::Connect(
    const std::function<void()>& connecting) {
  invalid_message_.clear();
  if (text::Trim(Fields.AccessFile).empty()) {
    invalid_message_ = "Please input Access file name.";
    return ConnectResult::Invalid;
  }
  SetStatus("Connecting ...", StatusTone::Normal);
  if (connecting) connecting();
  // Runs outside the try, so its errors reach the caller without the hint and the status stays
  // "Connecting ...".
  BeforeConnect();
  try {
    FieldsToOption();
    logon_.ApplyOptionToConnection();
    logon_.Connection().Connect();
    if (logon_.IsConnected()) {
      const std::string title = logon_.GetConnectionTitle();
      Option().SaveToRegistry(title);
      WriteLastServer(SettingsStore::User(), Option().GetRegistryKey(), title);
      GetLogger().Debug(Option().GetDescription());
    }
  } catch (const std::exception& error) {
    // Any failure while applying, connecting or saving turns the status red and is raised again
    // with the hint.
    SetStatus("Cannot Connect.", StatusTone::Failure);
    throw Error(std::string(error.what()) + "  Please close Access file \"" + Fields.AccessFile +
                "\" if it opened in other program.");
  }
  // The connect can end without an error and still leave the logon closed; then nothing is
  // remembered and the status keeps "Connecting ...".
  if (!logon_.IsConnected()) return ConnectResult::NotConnected;
  SetStatus(mode_ == TFormUseMode::fumConfig ? "Successful!" : "Connected.", StatusTone::Success);
  return ConnectResult::Connected;
}

std::string LogonHelpTopic(std::string_view provider_name) {
  std::string provider = text::LowerCase(provider_name);
  // Example: "SQL Server" gives "logon/mssql_logon.html", and "Access" gives
  // "logon/access_logon.html".
  if (provider == "sql server") provider = "mssql";
  return "logon/" + provider + "_logon.html";
}

}  // namespace vellutab
