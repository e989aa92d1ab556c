/*
 * Wraps the Access engine connection behind a provider-style interface, with provider options
 * whose names match case-insensitively. Connect opens the connection lazily from the provider
 * name, database path, password, the locale captured at construction and an optional size limit.
 * Changing any of the first three closes an open connection first, so the next use reopens with
 * the new settings. Registered clients are told before the engine connection closes and when the
 * wrapper is destroyed, so they can drop statements that point into it.
 */
#include "dac/uni_connection.h"

#include <algorithm>
#include <charconv>

#include "accessdb/connection.h"
#include "platform/text.h"

namespace vellutab {

std::string TSpecificOptions::Value(std::string_view name) const {
  // Names are stored and looked up lower-cased, so "Unicode" and "UNICODE" address the same
  // option.
  auto found = values_.find(text::LowerCase(name));
  return found == values_.end() ? std::string() : found->second;
}

void TSpecificOptions::SetValue(std::string_view name, std::string_view value) {
  values_[text::LowerCase(name)] = std::string(value);
}

bool TSpecificOptions::Has(std::string_view name) const {
  return values_.contains(text::LowerCase(name));
}

// Accepts "true" or "false" in any case, or a whole number where non-zero means true: " 7 " gives
// true and "0" gives false. Text such as "yes", "1x" or blanks only keeps the fallback.
bool TSpecificOptions::BoolValue(std::string_view name, bool fallback) const {
  auto found = values_.find(text::LowerCase(name));
  if (found == values_.end()) return fallback;
  std::string_view value = text::Trim(found->second);
  if (text::SameText(value, "true")) return true;
  if (text::SameText(value, "false")) return false;
  long long number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || value.empty()) {
    return fallback;
  }
  return number != 0;
}

TUniConnection::TUniConnection() : locale_(CurrentLocale()) {}

TUniConnection::~TUniConnection() {
  try {
    Disconnect();
  } catch (const Error&) {
    // A destructor cannot report; the file is closed either way.
  }
  // The list is moved out before clients are notified, so a client that unregisters during
  // ConnectionDestroyed cannot change the vector being walked.
  std::vector<TConnectionClient*> clients = std::move(clients_);
  for (TConnectionClient* client : clients)
    client->ConnectionDestroyed();
}

void TUniConnection::SetProviderName(std::string_view name) {
  if (name == provider_name_) return;
  Disconnect();
  provider_name_ = name;
}

void TUniConnection::SetDatabase(std::string_view path) {
  if (path == database_) return;
  Disconnect();
  database_ = path;
}

void TUniConnection::SetPassword(std::string_view password) {
  if (password == password_) return;
  Disconnect();
  password_ = password;
}

// Calling Connect again while connected does nothing; the provider check is case-insensitive, so
// "access" passes.
void TUniConnection::Connect() {
  if (connection_) return;
  if (!text::SameText(provider_name_, "Access")) {
    throw accessdb::sql::DatabaseError("The provider \"" + provider_name_ +
                                       "\" is not supported; only \"Access\" is.");
  }
  if (database_.empty()) throw accessdb::sql::DatabaseError("No database file is given.");
  accessdb::sql::ConnectionOptions options;
  options.password = password_;
  options.locale = locale_;
  if (max_file_size_) options.max_file_size = *max_file_size_;
  connection_ = accessdb::sql::Connection::Open(database_, options);
}

void TUniConnection::Disconnect() {
  if (!connection_) return;
  // Clients drop their statements first: they point into the engine connection.
  std::vector<TConnectionClient*> clients = clients_;
  for (TConnectionClient* client : clients)
    client->ConnectionClosing();
  // Moving the connection out leaves connection_ null at once, so the wrapper already reads as
  // disconnected during Rollback. The engine connection is destroyed when closing leaves scope.
  std::unique_ptr<accessdb::sql::Connection> closing = std::move(connection_);
  if (closing->InTransaction()) closing->Rollback();
}

bool TUniConnection::InTransaction() const {
  return connection_ && connection_->InTransaction();
}

void TUniConnection::StartTransaction() {
  // Goes through SqlConnection, so starting a transaction also opens the connection if needed.
  SqlConnection().BeginTransaction();
}

void TUniConnection::Commit() {
  if (connection_) connection_->Commit();
}

// After this call a transaction is always open: an open one is committed and kept going, otherwise
// a new one is started.
void TUniConnection::CommitRetaining() {
  if (InTransaction()) {
    connection_->CommitRetaining();
  } else {
    StartTransaction();
  }
}

void TUniConnection::Rollback() {
  if (connection_) connection_->Rollback();
}

bool TUniConnection::SizeLimitReached() const {
  return connection_ && connection_->Storage().SizeLimitReached();
}

std::string TUniConnection::ServerVersion() const {
  if (!connection_) return {};
  // Reports "12.00.0000" for an ACE (.accdb) file header and "04.00.0000" otherwise; the text is
  // empty while disconnected.
  return connection_->Storage().Header().is_ace ? "12.00.0000" : "04.00.0000";
}

accessdb::sql::Connection& TUniConnection::SqlConnection() {
  Connect();
  return *connection_;
}

void TUniConnection::AddClient(TConnectionClient* client) {
  // Registering the same client twice keeps one entry, so it is notified only once.
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) {
    clients_.push_back(client);
  }
}

void TUniConnection::RemoveClient(TConnectionClient* client) {
  std::erase(clients_, client);
}

std::string GetConnectionTitle(const TUniConnection& connection) {
  std::string title;
  if (!connection.Username().empty()) title += connection.Username() + "@";
  if (!connection.Server().empty()) title += connection.Server() + ":";
  if (connection.Port() > 0) title += std::to_string(connection.Port()) + ":";
  if (!connection.Database().empty()) title += connection.Database();
  if (!title.empty() && title.back() == ':') title.pop_back();
  return title;
}

}  // namespace vellutab
