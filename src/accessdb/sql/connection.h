#pragma once

// A connection to one Access database file: SQL in Access's dialect, run by SQLite over the
// file's tables (table_module.h), DDL run by storage, one transaction at a time.
//
// Transactions: outside BeginTransaction every statement commits on its own (or leaves nothing
// when it fails). Inside, statements add to the transaction until Commit or Rollback; a failing
// statement is undone and the transaction goes on. Every error is raised with the message
// catalogue's marker (messages.h).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "accessdb/sql/ddl.h"
#include "accessdb/storage/database.h"
#include "accessdb/storage/value.h"
#include "platform/error.h"
#include "platform/locale_settings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vellutab::accessdb::sql {

struct ModuleContext;

struct ConnectionOptions {
  std::string password;
  bool read_only = false;
  // Reads numeric dates and number texts of bound values; Format and CStr speak it too.
  LocaleSettings locale = CurrentLocale();
  // The most bytes the file may grow to (see OpenOptions); lowered by tests.
  std::uint64_t max_file_size = kAccessFileSizeLimit;
  // Plain inserts of bound values ("INSERT INTO t (a, b) VALUES (:a, :b)") run without SQLite,
  // with the same results; tests turn this off to compare the two.
  bool direct_inserts = true;
};

struct Param {
  std::string name;  // without ":"; ASCII case ignored
  Value value;
};

struct ResultColumn {
  std::string name;
  // The Access type of a column read straight from a table (DeclaredType in coercion.h:
  // "VARCHAR(50)", "DATETIME", ...); empty for computed columns.
  std::string declared_type;
};

struct QueryResult {
  std::vector<ResultColumn> columns;
  std::vector<std::vector<Value>> rows;
};

class Connection;

// One prepared statement of a connection; valid while the connection lives. Parameters keep
// their values between executions until bound again or cleared.
class Statement {
 public:
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // The distinct parameter names in order of first use ("" for a "?").
  const std::vector<std::string>& ParameterNames() const { return parameters_; }
  // Raises the catalogue's error for a name the statement does not use.
  void Bind(std::string_view name, const Value& value);
  // The place of parameter `name` in ParameterNames, for binding by place; raises as Bind.
  std::size_t ParameterIndex(std::string_view name) const;
  // Binds the parameter at `index` (0-based place in ParameterNames).
  void BindAt(std::size_t index, const Value& value);
  void ClearBindings();

  // True for a statement that returns rows (SELECT).
  bool ReturnsRows() const;

  // Runs the statement to its end as one statement of the connection's transaction; returns the
  // rows inserted, changed or deleted (0 for DDL and SELECT).
  std::size_t Execute();

  // Row-returning statements: Open starts (or restarts) the statement, Next moves to the next
  // row (false at the end), Get reads a column of the current row.
  void Open();
  bool Next();
  std::size_t ColumnCount() const;
  ResultColumn Column(std::size_t index) const;
  Value Get(std::size_t index) const;

 private:
  friend class Connection;
  // Lets Connection::Prepare construct through make_unique while nobody else can.
  struct PrepareKey {
    explicit PrepareKey() = default;
  };

 public:
  Statement(PrepareKey, Connection& connection, std::string text);

 private:
  Connection& connection_;
  std::string text_;
  std::unique_ptr<DdlStatement> ddl_;
  sqlite3_stmt* statement_ = nullptr;
  std::vector<std::string> parameters_;
  bool open_ = false;
  // Set for a plain insert of bound values: what runs it without SQLite (see
  // ConnectionOptions::direct_inserts); `bound_` keeps the bound values for it in the form
  // SQLite would hand them over.
  struct DirectInsert;
  std::unique_ptr<DirectInsert> direct_;
  std::vector<Value> bound_;

  // The direct insert made ready for the connection's tables as they are now; false when it
  // cannot run (the table or a column is gone, a column repeats): SQLite runs the statement then.
  bool DirectInsertReady();
  void ExecuteDirect();
};

// Access SQL over one open database. A connection and its statements belong to one thread at a
// time; they take no locks of their own.
class Connection {
 public:
  // Opens the database file; raises the catalogue's errors for a missing file, a wrong password
  // and a file in use.
  static std::unique_ptr<Connection> Open(const std::string& path,
                                          const ConnectionOptions& options = {});
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one statement with named parameters; returns the rows affected.
  std::size_t Execute(std::string_view sql, const std::vector<Param>& params = {});
  // Runs one row-returning statement and collects every row.
  QueryResult Query(std::string_view sql, const std::vector<Param>& params = {});
  // Parses and prepares one statement for repeated use. Raises for a syntax error, an unknown
  // table or column, and for more than one statement in the text.
  std::unique_ptr<Statement> Prepare(std::string_view sql);

  void BeginTransaction();
  void Commit();
  // Commits the open transaction and goes on in a new one, for a long run of commits: the commit
  // is durable once the next commit or rollback returns, and may be written in the background
  // until then (see PageCache::Commit). Raises when no transaction is open; on failure the
  // transaction has ended, as with Commit.
  void CommitRetaining();
  // Ends the transaction, forgetting its changes. Raises when the last CommitRetaining failed in
  // the background: its changes are gone as well.
  void Rollback();
  bool InTransaction() const { return in_transaction_; }

  const std::string& Path() const { return path_; }
  Database& Storage() { return *database_; }

 private:
  friend class Statement;
  // Lets Open construct through make_unique while nobody else can.
  struct OpenKey {
    explicit OpenKey() = default;
  };

 public:
  explicit Connection(OpenKey);

 private:
  // Runs `statement` as one atomic statement: commits outside a transaction, undoes it when it
  // fails inside one.
  void RunAtomically(const std::function<void()>& statement);
  void RunDdl(const DdlStatement& ddl);
  // Declares every user table (and the saved select queries as views) in SQLite afresh.
  void DeclareTables();
  // Commits the database's changes; on failure the transaction has ended and the error is the
  // connection's.
  void CommitStorage(PageCache::Durability durability);
  // The catalogue error for SQLite's last failure.
  Error SqliteError(std::string_view sql);

  std::string path_;
  ConnectionOptions options_;
  std::unique_ptr<Database> database_;
  std::unique_ptr<ModuleContext> context_;
  sqlite3* db_ = nullptr;
  bool in_transaction_ = false;
  std::uint64_t declarations_ = 0;        // counts DeclareTables: prepared statements compare it
  std::vector<std::string> user_tables_;  // the user tables declared in SQLite
  std::vector<std::string> declared_;     // SQLite names we created
  std::vector<std::pair<std::string, std::string>> bad_views_;  // query name, why it cannot run
};

}  // namespace vellutab::accessdb::sql
