#pragma once

// The logon object of a database: its connection, its option object and an inert SSH tunnel,
// and the logons of command-line runs (from a session-file section or from command-line
// parameters). The interactive dialog belongs to the user interface.

#include <memory>
#include <string>

#include "arguments/command_arguments.h"
#include "dac/uni_connection.h"
#include "dac/uni_provider.h"
#include "database/logon/access_logon_option.h"

namespace vellutab {

class TMyIniFile;

class TDBLogon {
 public:
  // Creates the connection (login prompt off, provider "Access") and the option object of the
  // role "DBLogonOption". Raises "Can not find class type: T<type>UniProvider" for a type that
  // has no provider (only "Access" has one).
  explicit TDBLogon(const std::string& type_name);
  ~TDBLogon();
  TDBLogon(const TDBLogon&) = delete;
  TDBLogon& operator=(const TDBLogon&) = delete;

  // Logs on with a section of a session file; raises "Can not via ini login database <db>. "
  // + the message (". At SSH connect: " for the tunnel). Returns whether the connection is open.
  bool LogonFromIni(const TMyIniFile& ini, const std::string& section);
  // Logs on with command-line parameters (name=value); raises "Can not via cmd login database
  // <db>. " + the message.
  bool LogonFromParams(const CommandArguments& params);
  void Logoff();
  // Hands the option object's values to the connection (the interactive logon edits the option
  // first).
  void ApplyOptionToConnection();
  bool IsConnected() const { return connection_->Connected(); }
  // The connection title: "user@path" or "path".
  std::string GetConnectionTitle() const;

  TDBLogonOption& LogonOption() { return *option_; }
  TUniConnection& Connection() { return *connection_; }

 private:
  std::string type_name_;
  std::unique_ptr<TUniConnection> connection_;
  TSSHConnection tunnel_;
  std::unique_ptr<TDBLogonOption> option_;
};

// The Access options applied to a connection: database, user name, password, "UseUnicode" and
// "DriverVersion" ("dvAccdb" for an .accdb file, "dvAuto" otherwise).
void ApplyToConnection(const TAccessDBLogonOption& option, TUniConnection& connection);

}  // namespace vellutab
