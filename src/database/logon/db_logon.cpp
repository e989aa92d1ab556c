/*
 * Makes and drives the logon of the target database. The constructor accepts only the Access
 * provider, then makes the connection and the option object by role. Each logon loads the option,
 * copies it to the connection with ApplyOptionToConnection and connects, turning any failure into
 * a message that names the logon route and the database. Logoff closes the connection and then the
 * SSH tunnel.
 */
#include "database/logon/db_logon.h"

#include "database/db_helper.h"
#include "platform/error.h"

namespace vellutab {

TDBLogon::TDBLogon(const std::string& type_name) : type_name_(type_name) {
  // The type is compared after NormalizeDbType, so only a name that normalises to the Access
  // provider's name passes.
  if (NormalizeDbType(type_name) != TAccessUniProvider::ProviderName()) {
    throw Error("Can not find class type: T" + type_name + "UniProvider");
  }
  connection_ = std::make_unique<TUniConnection>();
  // Credentials come from the option object through ApplyOptionToConnection rather than from a
  // prompt.
  connection_->SetLoginPrompt(false);
  connection_->SetProviderName(TAccessUniProvider::ProviderName());
  option_ = CreateByRole<TDBLogonOption>(type_name, "DBLogonOption", "TDBLogonOption");
}

TDBLogon::~TDBLogon() {
  // Only the tunnel is closed explicitly here.
  tunnel_.Disconnect();
}

void ApplyToConnection(const TAccessDBLogonOption& option, TUniConnection& connection) {
  connection.SetDatabase(option.Database);
  connection.SetUsername(option.Username);
  connection.SetPassword(option.Password);
  connection.SpecificOptions().SetValue("UseUnicode", option.UseUnicode);
  // The driver version is derived from the file path just set, so it follows the file's extension.
  connection.SpecificOptions().SetValue("DriverVersion", AccessDriverVersion(option.Database));
}

void TDBLogon::ApplyOptionToConnection() {
  auto* access = dynamic_cast<TAccessDBLogonOption*>(option_.get());
  // The option object comes from the class registry as a TDBLogonOption; any kind other than the
  // Access option raises here.
  if (access == nullptr) throw Error("Cast Error: TObject to TAccessDBLogonOption");
  vellutab::ApplyToConnection(*access, *connection_);
}

bool TDBLogon::LogonFromIni(const TMyIniFile& ini, const std::string& section) {
  option_->LoadFromIni(ini, section);
  ApplyOptionToConnection();
  // The message is built after the option is applied, so it names the database that was just set.
  const std::string failure = "Can not via ini login database " + connection_->Database();
  // The tunnel is opened only when the option asks for SSH, and before the database connection.
  if (option_->UseSSH) {
    try {
      tunnel_.Connect();
    } catch (const std::exception& error) {
      throw Error(failure + ". At SSH connect: " + error.what());
    }
  }
  try {
    connection_->Connect();
  } catch (const std::exception& error) {
    throw Error(failure + ". " + error.what());
  }
  // Connect failures have already become an Error above, so this reports the state the connection
  // is left in.
  return connection_->Connected();
}

bool TDBLogon::LogonFromParams(const CommandArguments& params) {
  option_->LoadFromParams(params);
  ApplyOptionToConnection();
  try {
    // This route opens no tunnel.
    connection_->Connect();
  } catch (const std::exception& error) {
    throw Error("Can not via cmd login database " + connection_->Database() + ". " + error.what());
  }
  return connection_->Connected();
}

void TDBLogon::Logoff() {
  connection_->Disconnect();
  tunnel_.Disconnect();
}

std::string TDBLogon::GetConnectionTitle() const {
  return vellutab::GetConnectionTitle(*connection_);
}

}  // namespace vellutab
