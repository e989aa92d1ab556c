#pragma once

// TUniConnection: the program's one kind of database connection, to an Access file through our
// own engine (accessdb/sql). It keeps the properties the logon sets (provider, file, user,
// password, specific options), opens and closes the file, and owns the single transaction.
//
// The user name is accepted and ignored: Access files carry no workgroup security here. The
// server is empty and the port 0 for Access; both are kept only for the connection title.
// While connected the file is locked exclusively; a second connection to it fails.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locale_settings.h"

namespace vellutab {

namespace accessdb::sql {
class Connection;
}

// Specific options of a connection or query: text values by name, ASCII case of the name ignored.
class TSpecificOptions {
 public:
  // The value of `name`; empty when it was never set.
  std::string Value(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view value);
  bool Has(std::string_view name) const;
  // The value read as a boolean: "True"/"False" in any case and whole numbers (non-zero true);
  // `fallback` when absent or not a boolean text.
  bool BoolValue(std::string_view name, bool fallback = false) const;

 private:
  std::map<std::string, std::string> values_;  // keyed by the lower-cased name
};

// Something bound to a connection (queries, scripts, metadata) that must let go of its engine
// statements before the connection closes.
class TConnectionClient {
 public:
  virtual ~TConnectionClient() = default;
  // The connection is about to close its file.
  virtual void ConnectionClosing() = 0;
  // The connection object is going away; the client must forget it.
  virtual void ConnectionDestroyed() = 0;
};

class TUniConnection {
 public:
  TUniConnection();
  ~TUniConnection();
  TUniConnection(const TUniConnection&) = delete;
  TUniConnection& operator=(const TUniConnection&) = delete;

  // "Access" is the only provider; Connect refuses any other name.
  const std::string& ProviderName() const { return provider_name_; }
  // Changing the provider, the file or the password of an open connection disconnects it.
  void SetProviderName(std::string_view name);
  // Kept for the callers that switch it off; no dialog is ever shown.
  bool LoginPrompt() const { return login_prompt_; }
  void SetLoginPrompt(bool value) { login_prompt_ = value; }
  // The Access file path.
  const std::string& Database() const { return database_; }
  void SetDatabase(std::string_view path);
  const std::string& Username() const { return username_; }
  void SetUsername(std::string_view name) { username_ = name; }
  // The database password (Jet 4 files).
  const std::string& Password() const { return password_; }
  void SetPassword(std::string_view password);
  const std::string& Server() const { return server_; }
  void SetServer(std::string_view server) { server_ = server; }
  int Port() const { return port_; }
  void SetPort(int port) { port_ = port; }
  // "UseUnicode" ("True"/"False") and "DriverVersion" ("dvAccdb"/"dvAuto"); the driver version
  // matters only for new files, existing ones are opened by their header.
  TSpecificOptions& SpecificOptions() { return specific_options_; }
  const TSpecificOptions& SpecificOptions() const { return specific_options_; }
  // "UseUnicode" read as a boolean, false when absent or not a boolean text.
  bool UseUnicode() const { return specific_options_.BoolValue("UseUnicode"); }
  // The regional settings used to read numeric date texts and number texts of bound values;
  // the process's settings unless set. Takes effect at the next Connect.
  void SetLocale(const LocaleSettings& locale) { locale_ = locale; }

  // Opens the file. Raises the engine's message (it carries the message marker) for a missing
  // file, a wrong password, a file in use or a file that is not an Access database, and for a
  // provider other than "Access" or an empty file name. Does nothing when already connected.
  void Connect();
  // Rolls back an open transaction, closes every query of the connection, closes the file.
  void Disconnect();
  bool Connected() const { return connection_ != nullptr; }

  bool InTransaction() const;
  // Raises when not connected or when a transaction is already open.
  void StartTransaction();
  // Commit and Rollback do nothing when no transaction is open.
  void Commit();
  // Commits the open transaction and starts the next (only starts one when none is open). The
  // commit is durable once the next commit or rollback returns; a power failure before then
  // may undo this one commit, never part of it.
  void CommitRetaining();
  void Rollback();

  // "04.00.0000" for a Jet 4 .mdb file, "12.00.0000" for an .accdb file; empty when not
  // connected.
  std::string ServerVersion() const;

  // The most bytes the file may grow to: Access's 2 GB unless lowered (tests). Takes effect at
  // the next Connect.
  void SetMaxFileSize(std::uint64_t bytes) { max_file_size_ = bytes; }
  // True once a write was refused because the file would have grown past that size: no row can
  // be added any more while the connection is open.
  bool SizeLimitReached() const;

  // The engine connection; connects first when needed (raising as Connect does).
  accessdb::sql::Connection& SqlConnection();

  // Queries and scripts register while they use the connection.
  void AddClient(TConnectionClient* client);
  void RemoveClient(TConnectionClient* client);

 private:
  std::string provider_name_;
  bool login_prompt_ = true;
  std::string database_;
  std::string username_;
  std::string password_;
  std::string server_;
  int port_ = 0;
  TSpecificOptions specific_options_;
  LocaleSettings locale_;
  std::optional<std::uint64_t> max_file_size_;
  std::unique_ptr<accessdb::sql::Connection> connection_;
  std::vector<TConnectionClient*> clients_;
};

// The title a connection is remembered by: user name and "@" when set, server and ":" when set,
// port and ":" when above 0, then the database; one trailing ":" dropped. For Access "user@path"
// or "path".
std::string GetConnectionTitle(const TUniConnection& connection);

}  // namespace vellutab
