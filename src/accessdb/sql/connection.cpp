/*
 * Runs Access SQL through an in-memory SQLite engine that holds only declarations: each user table
 * and readable system table becomes a virtual table, and each usable saved select query becomes a
 * view over them. A Statement holds one of three things: a parsed DDL statement run against
 * storage, a prepared SQLite statement, or that statement plus a direct-insert shortcut that
 * writes bound values straight into an InsertTarget. Execute runs each kind through
 * Connection::RunAtomically, which records writes in the shared ModuleContext log and then
 * commits, rolls back or undoes them depending on whether a transaction flag is set. DeclareTables
 * must run again after schema changes or rollbacks, and its declarations_ counter tells cached
 * direct-insert targets that they are stale.
 */
#include "accessdb/sql/connection.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include <sqlite3.h>

#include "accessdb/sql/coercion.h"
#include "accessdb/sql/dialect.h"
#include "accessdb/sql/functions.h"
#include "accessdb/sql/lexer.h"
#include "accessdb/sql/messages.h"
#include "accessdb/sql/table_module.h"
#include "accessdb/storage/saved_queries.h"
#include "platform/text.h"

namespace vellutab::accessdb::sql {
namespace {

// The statements SQLite runs for us; anything else (PRAGMA, ATTACH, CREATE TRIGGER ...) would
// reach past the Access file.
bool IsDataStatement(const std::vector<Token>& tokens) {
  // The constructor rejects empty input before calling this, so this check is only a guard.
  if (tokens.empty()) return false;
  const Token& first = tokens.front();
  // A leading "(" lets a parenthesised SELECT through.
  return first.IsWord("select") || first.IsWord("insert") || first.IsWord("update") ||
         first.IsWord("delete") || first.IsSymbol("(");
}

// What follows "prefix" up to the end of `message`, or nothing when it does not start so.
std::optional<std::string> After(std::string_view message, std::string_view prefix) {
  if (!message.starts_with(prefix)) return std::nullopt;
  // For example, After("no such table: T", "no such table: ") yields "T".
  return std::string(message.substr(prefix.size()));
}

// The table, columns and parameters of "INSERT INTO t (a, b, ...) VALUES (:p, :q, ...)", one
// named parameter per column and ";" at the end allowed; nothing for any other statement.
struct PlainInsert {
  std::string table;
  std::vector<std::string> columns;
  std::vector<std::string> parameters;  // per column
};

bool IsName(const Token& token) {
  return token.kind == TokenKind::kWord || token.kind == TokenKind::kBracketName;
}

// Walks the tokens with the cursor `at`; `token` is the last token taken and is null once the end
// has been passed, so every use checks it first.
std::optional<PlainInsert> ParsePlainInsert(const std::vector<Token>& tokens) {
  std::size_t at = 0;
  const Token* token = nullptr;
  auto next = [&] {
    token = at < tokens.size() ? &tokens[at++] : nullptr;
    return token != nullptr;
  };
  // "(" then names (or parameters) separated by commas, then ")".
  auto list = [&](bool parameters, std::vector<std::string>& out) {
    if (!next() || !token->IsSymbol("(")) return false;
    // Takes an item, then continues only while the next token is ","; the token that stops the
    // loop must be ")". For example "(a, b)" succeeds, while "(a b)" stops at b and fails.
    do {
      // Column lists accept words or bracketed names; the VALUES list accepts only parameter
      // tokens, so literals or expressions there make the statement not plain.
      if (!next() || !(parameters ? token->kind == TokenKind::kParameter : IsName(*token))) {
        return false;
      }
      out.push_back(token->value);
    } while (next() && token->IsSymbol(","));
    return token != nullptr && token->IsSymbol(")");
  };
  PlainInsert insert;
  if (!next() || !token->IsWord("insert") || !next() || !token->IsWord("into") || !next() ||
      !IsName(*token)) {
    return std::nullopt;
  }
  insert.table = token->value;
  if (!list(false, insert.columns) || !next() || !token->IsWord("values") ||
      !list(true, insert.parameters) || insert.columns.size() != insert.parameters.size()) {
    return std::nullopt;
  }
  // At most one trailing ";" is allowed, and any token after it rules out the shortcut.
  if (at < tokens.size() && tokens[at].IsSymbol(";")) ++at;
  if (at != tokens.size()) return std::nullopt;
  return insert;
}

}  // namespace

// Statement -----------------------------------------------------------------------------------

struct Statement::DirectInsert {
  PlainInsert plain;
  // Indexes into parameters_ and bound_, in the order the columns are named.
  std::vector<std::size_t> parameter_of;  // per named column: its parameter's place
  std::unique_ptr<InsertTarget> target;   // made for the declarations below
  // The connection's declarations_ value when `target` was built; a different value means the
  // target must be rebuilt.
  std::uint64_t declarations = 0;
  // Per column of the table: the place of the named column that fills it, or npos.
  std::vector<std::size_t> filled_by;
  // Reused buffer for the row built on each execution.
  std::vector<Value> row;
};

// Steps run in this order: tokenize, reject empty input, take the DDL path, reject non-data
// statements, translate and prepare in SQLite, refuse trailing statements, then set up the direct
// insert.
Statement::Statement(PrepareKey, Connection& connection, std::string text)
    : connection_(connection), text_(std::move(text)) {
  std::vector<Token> tokens = Tokenize(text_);
  // A lone ";" counts as empty.
  if (tokens.empty() || (tokens.size() == 1 && tokens[0].IsSymbol(";"))) {
    throw SyntaxError(1, "", "the statement is empty.");
  }
  // DDL never reaches SQLite, so statement_ stays null and ReturnsRows and ColumnCount report
  // nothing.
  if (IsDdl(text_)) {
    ddl_ = std::make_unique<DdlStatement>(ParseDdl(text_));
    return;
  }
  if (!IsDataStatement(tokens)) {
    throw NotSupportedError("The statement \"" + std::string(tokens.front().Raw(text_)) + "\"");
  }
  TranslatedSql translated = TranslateToSqlite(text_);
  parameters_ = std::move(translated.parameters);
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(connection_.db_, translated.sql.c_str(),
                         static_cast<int>(translated.sql.size()), &statement_,
                         &tail) != SQLITE_OK) {
    throw connection_.SqliteError(text_);
  }
  // `tail` points into translated.sql just after the first statement; `rest` is whatever text
  // follows it.
  std::string_view rest(
      tail, static_cast<std::size_t>(translated.sql.data() + translated.sql.size() - tail));
  bool more_text = true;  // an unclosed string after the first statement counts as text
  try {
    // If tokenizing the rest throws, more_text stays true and the statement is refused.
    more_text = !Tokenize(rest).empty();
  } catch (const Error&) {
  }
  if (more_text) {
    // The destructor does not run for a constructor that throws.
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    throw DatabaseError("Only one statement can be run at a time.");
  }
  std::optional<PlainInsert> plain;
  // The SQLite statement is still prepared, so it remains the fallback whenever DirectInsertReady
  // fails.
  if (connection_.options_.direct_inserts && (plain = ParsePlainInsert(tokens))) {
    direct_ = std::make_unique<DirectInsert>();
    for (const std::string& parameter : plain->parameters)
      direct_->parameter_of.push_back(ParameterIndex(parameter));
    direct_->plain = std::move(*plain);
    // Values wait in bound_ until Execute decides which path runs.
    bound_.resize(parameters_.size());
  }
}

Statement::~Statement() {
  sqlite3_finalize(statement_);
}

std::size_t Statement::ParameterIndex(std::string_view name) const {
  // Linear search, case-insensitive through SameText; throws when no parameter matches.
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    if (text::SameText(parameters_[i], name)) return i;
  }
  throw DatabaseError("Parameter \":" + std::string(name) + "\" not found in the statement.");
}

void Statement::Bind(std::string_view name, const Value& value) {
  BindAt(ParameterIndex(name), value);
}

void Statement::BindAt(std::size_t index, const Value& value) {
  // `index` is zero-based here, while SQLite's parameter numbers start at 1, hence the +1 below.
  if (index >= parameters_.size()) {
    throw DatabaseError("Parameter " + std::to_string(index + 1) + " not found in the statement.");
  }
  if (direct_) {
    // Bound to SQLite only when SQLite has to run the statement.
    AssignSqliteValue(value, bound_[index]);
    return;
  }
  if (open_) {
    // SQLite refuses new bindings on a statement that has been stepped, so an open result set is
    // reset and closed first.
    sqlite3_reset(statement_);
    open_ = false;
  }
  BindValue(statement_, static_cast<int>(index) + 1, value);
}

void Statement::ClearBindings() {
  // statement_ is null for DDL statements.
  if (statement_) sqlite3_clear_bindings(statement_);
  for (Value& value : bound_)
    value = Value{};
}

// Reuses the cached target while declarations_ is unchanged. Otherwise it finds the table among
// the declared user tables, builds an InsertTarget and maps the columns. It returns false, which
// sends the insert to SQLite, when the table is not declared, the target cannot be built, a column
// is unknown or a column is named twice.
bool Statement::DirectInsertReady() {
  DirectInsert& direct = *direct_;
  if (direct.target && direct.declarations == connection_.declarations_) return true;
  // Dropped before searching, so a false return leaves no stale target behind.
  direct.target.reset();
  const std::vector<std::string>& tables = connection_.user_tables_;
  const auto table = std::find_if(tables.begin(), tables.end(), [&](const std::string& name) {
    return text::SameText(name, direct.plain.table);
  });
  if (table == tables.end()) return false;
  std::unique_ptr<InsertTarget> target;
  try {
    target = std::make_unique<InsertTarget>(connection_.db_, *connection_.context_, *table);
  } catch (const std::exception&) {
    return false;
  }
  // Example: for table columns (ID, Name, Age) and "INSERT INTO t (Age, Name)", filled_by becomes
  // {npos, 1, 0}.
  direct.filled_by.assign(target->ColumnCount(), std::string::npos);
  for (std::size_t i = 0; i < direct.plain.columns.size(); ++i) {
    const std::optional<std::size_t> column = target->ColumnIndex(direct.plain.columns[i]);
    // A duplicate column is left for SQLite to report.
    if (!column || direct.filled_by[*column] != std::string::npos) return false;
    direct.filled_by[*column] = i;
  }
  direct.target = std::move(target);
  // Recorded only after every column has been mapped.
  direct.declarations = connection_.declarations_;
  return true;
}

void Statement::ExecuteDirect() {
  DirectInsert& direct = *direct_;
  // Running inside RunAtomically means the direct insert is committed, rolled back or undone like
  // any other statement.
  connection_.RunAtomically([&direct, this] {
    direct.row.resize(direct.filled_by.size());
    for (std::size_t i = 0; i < direct.filled_by.size(); ++i) {
      const std::size_t named = direct.filled_by[i];
      // Columns the statement does not name get a null Value; a named column takes the bound value
      // of its parameter.
      direct.row[i] = named == std::string::npos ? Value{} : bound_[direct.parameter_of[named]];
    }
    direct.target->Insert(direct.row);
  });
}

bool Statement::ReturnsRows() const {
  // Null for DDL statements.
  return statement_ && sqlite3_column_count(statement_) > 0;
}

std::size_t Statement::Execute() {
  // Tables are redeclared even when the DDL fails, since storage may have changed before the
  // failure.
  if (ddl_) {
    try {
      connection_.RunAtomically([this] { connection_.RunDdl(*ddl_); });
    } catch (...) {
      connection_.DeclareTables();
      throw;
    }
    connection_.DeclareTables();
    return 0;
  }
  if (direct_) {
    if (DirectInsertReady()) {
      ExecuteDirect();
      // A direct insert always reports exactly one row.
      return 1;
    }
    // BindAt kept these values out of SQLite, so they are bound now that SQLite has to run the
    // statement.
    for (std::size_t i = 0; i < bound_.size(); ++i)
      BindValue(statement_, static_cast<int>(i) + 1, bound_[i]);
  }
  std::size_t changed = 0;
  // The reset below ends any open result set.
  open_ = false;
  connection_.RunAtomically([this, &changed] {
    sqlite3_reset(statement_);
    int rc;
    // Steps through every row and discards it.
    while ((rc = sqlite3_step(statement_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
      // Built before the reset so the message describes the failed step.
      Error error = connection_.SqliteError(text_);
      sqlite3_reset(statement_);
      throw error;
    }
    // Read-only statements report 0 because sqlite3_changes keeps the count from the last
    // statement that changed rows.
    changed = sqlite3_stmt_readonly(statement_)
                  ? 0
                  : static_cast<std::size_t>(sqlite3_changes(connection_.db_));
    sqlite3_reset(statement_);
  });
  return changed;
}

void Statement::Open() {
  // Statements that change rows run through Execute, which makes them atomic.
  if (!ReturnsRows()) throw DatabaseError("The statement returns no rows.");
  // Resetting restarts the rows from the first one.
  sqlite3_reset(statement_);
  open_ = true;
}

bool Statement::Next() {
  // The first Next opens the statement by itself.
  if (!open_) Open();
  int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Error error = connection_.SqliteError(text_);
  // After an error the statement is reset and closed, so a later Next starts over.
  sqlite3_reset(statement_);
  open_ = false;
  throw error;
}

std::size_t Statement::ColumnCount() const {
  return statement_ ? static_cast<std::size_t>(sqlite3_column_count(statement_)) : 0;
}

ResultColumn Statement::Column(std::size_t index) const {
  ResultColumn column;
  int at = static_cast<int>(index);
  // Both calls can return null, for example when a column is an expression and has no declared
  // type.
  if (const char* name = sqlite3_column_name(statement_, at)) column.name = name;
  if (const char* type = sqlite3_column_decltype(statement_, at)) column.declared_type = type;
  return column;
}

Value Statement::Get(std::size_t index) const {
  int at = static_cast<int>(index);
  Value value;
  // Declared types come from the virtual table declarations; computed columns have none and keep
  // the plain kinds.
  const char* declared = sqlite3_column_decltype(statement_, at);
  std::string_view type = declared ? declared : "";
  switch (sqlite3_column_type(statement_, at)) {
    case SQLITE_INTEGER:
      value.kind = type == "BIT" ? ValueKind::kBoolean : ValueKind::kInteger;
      value.integer = sqlite3_column_int64(statement_, at);
      // A BIT value is normalised, so -1 reads as 1.
      if (value.kind == ValueKind::kBoolean) value.integer = value.integer != 0 ? 1 : 0;
      break;
    case SQLITE_FLOAT: {
      double real = sqlite3_column_double(statement_, at);
      if (type == "CURRENCY") {
        value.kind = ValueKind::kCurrency;
        // Currency becomes whole ten-thousandths, for example 12.34 becomes 123400; llround rounds
        // halves away from zero.
        value.integer = static_cast<std::int64_t>(std::llround(real * 10000));
      } else {
        value.kind = type == "DATETIME" ? ValueKind::kDateTime
                     : type == "REAL"   ? ValueKind::kSingle
                                        : ValueKind::kDouble;
        value.real = real;
      }
      break;
    }
    case SQLITE_TEXT:
      value.kind = ValueKind::kText;
      value.bytes.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement_, at)),
                         static_cast<std::size_t>(sqlite3_column_bytes(statement_, at)));
      if (type == "GUID") {
        // Back to the stored form, as storage gives GUIDs.
        ColumnDefinition guid;
        guid.type = ColumnType::kGuid;
        try {
          value = CoerceToColumn(guid, value, connection_.context_->coercion);
        } catch (const Error&) {
          // a computed text in a GUID column's place stays text
        }
      }
      break;
    case SQLITE_BLOB: {
      value.kind = ValueKind::kBinary;
      const void* bytes = sqlite3_column_blob(statement_, at);
      // sqlite3_column_blob returns null for an empty blob, which leaves the bytes empty.
      if (bytes) {
        value.bytes.assign(static_cast<const char*>(bytes),
                           static_cast<std::size_t>(sqlite3_column_bytes(statement_, at)));
      }
      break;
    }
    // SQLITE_NULL leaves the default Value.
    default:
      break;
  }
  return value;
}

// Connection ----------------------------------------------------------------------------------

std::unique_ptr<Connection> Connection::Open(const std::string& path,
                                             const ConnectionOptions& options) {
  std::error_code ignored;
  // An error from is_regular_file makes it return false, so it is reported as a missing file.
  if (!std::filesystem::is_regular_file(path, ignored)) throw MissingFileError(path);
  auto connection = std::make_unique<Connection>(OpenKey{});
  connection->path_ = path;
  connection->options_ = options;
  try {
    OpenOptions open_options;
    open_options.password = options.password;
    open_options.max_file_size = options.max_file_size;
    connection->database_ = options.read_only ? Database::Open(path, open_options)
                                              : Database::OpenForWriting(path, open_options);
  } catch (const Error& e) {
    // Storage errors are rethrown as DatabaseError.
    throw DatabaseError(e.what());
  }
  connection->context_ = std::make_unique<ModuleContext>();
  ModuleContext& context = *connection->context_;
  context.database = connection->database_.get();
  context.coercion.locale = options.locale;
  // The date order comes from the locale's short date format.
  context.coercion.date_order = ShortDateOrder(options.locale);
  context.path = path;
  // A connection and its statements are used by one thread at a time, so SQLite's own locking
  // of every call (a mutex per bound value and step) is left out.
  if (sqlite3_open_v2(":memory:", &connection->db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    throw DatabaseError("The SQL engine cannot start.");
  }
  RegisterTableModule(connection->db_, context);
  RegisterAccessFunctions(connection->db_, connection->options_.locale);
  // Runs last because the virtual tables need the module registered above.
  connection->DeclareTables();
  return connection;
}

Connection::Connection(OpenKey) {}

Connection::~Connection() {
  sqlite3_close_v2(db_);
}

// Drops everything declared before, then declares user tables, system tables and saved select
// queries in that order. Each query that cannot become a view is recorded in bad_views_ with a
// reason.
void Connection::DeclareTables() {
  auto run = [this](const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  // Reverse order drops views before the tables they read.
  for (auto it = declared_.rbegin(); it != declared_.rend(); ++it)
    run(*it);
  declared_.clear();
  bad_views_.clear();
  user_tables_.clear();
  // The change invalidates every cached direct-insert target.
  ++declarations_;
  std::vector<std::string> tables = database_->UserTableNames();
  for (const std::string& name : tables) {
    // A table SQLite cannot declare stays out of reach; selecting from it names it unknown.
    if (run(CreateVirtualTableSql(name))) {
      declared_.push_back("DROP TABLE " + QuoteIdentifier(name));
      user_tables_.push_back(name);
    }
  }
  // The system tables (MSysObjects, MSysQueries, ...) can be read, as Access lets them be.
  for (const CatalogEntry& entry : database_->Catalog()) {
    // Only table entries whose names begin with "msys" in any case are declared. They are left out
    // of user_tables_, so direct inserts never target them.
    if (entry.BaseType() != static_cast<std::int16_t>(ObjectType::kTable) ||
        !text::LowerCase(entry.name).starts_with("msys")) {
      continue;
    }
    if (run(CreateVirtualTableSql(entry.name, true))) {
      declared_.push_back("DROP TABLE " + QuoteIdentifier(entry.name));
    }
  }
  std::vector<SavedQuery> queries;
  try {
    queries = ReadSavedQueries(*database_);
  } catch (const Error&) {
    return;  // no readable saved queries: tables alone
  }
  for (const SavedQuery& query : queries) {
    // Queries whose names begin with "~" are skipped without a reason.
    if (query.name.starts_with("~")) continue;
    if (query.type != 1) {
      bad_views_.emplace_back(query.name, "only select queries can be selected from.");
      continue;
    }
    std::string sql = query.sql;
    // Trailing semicolons and whitespace are stripped because the text is embedded after "CREATE
    // VIEW ... AS".
    while (!sql.empty() &&
           (sql.back() == ';' || sql.back() == ' ' || sql.back() == '\n' || sql.back() == '\r')) {
      sql.pop_back();
    }
    std::string why;
    try {
      TranslatedSql translated = TranslateToSqlite(sql);
      // A query with parameters cannot be a view.
      if (!translated.parameters.empty()) {
        why = "it has parameters.";
      } else if (run("CREATE VIEW " + QuoteIdentifier(query.name) + " AS " + translated.sql)) {
        declared_.push_back("DROP VIEW " + QuoteIdentifier(query.name));
        continue;
      } else {
        // SQLite's own message becomes the reason.
        why = sqlite3_errmsg(db_);
      }
    } catch (const Error& e) {
      why = e.what();
    }
    // SqliteError reports this reason when SQLite later calls the name an unknown table.
    bad_views_.emplace_back(query.name, why);
  }
}

Error Connection::SqliteError(std::string_view sql) {
  std::string message = sqlite3_errmsg(db_);
  // Messages the catalogue already knows are passed through unchanged.
  if (IsDatabaseMessage(message)) return DatabaseError(message);
  if (auto table = After(message, "no such table: ")) {
    for (const auto& [name, why] : bad_views_) {
      if (text::SameText(name, *table)) {
        return DatabaseError("The saved query \"" + name + "\" cannot be run: " + why);
      }
    }
    return UnknownTableError(*table);
  }
  if (auto column = After(message, "no such column: ")) return UnknownColumnError(*column);
  if (auto function = After(message, "no such function: ")) {
    return DatabaseError("Undefined function \"" + *function + "\" in expression.");
  }
  if (auto function = After(message, "wrong number of arguments to function ")) {
    return DatabaseError("Wrong number of arguments used with function \"" +
                         function->substr(0, function->find('(')) + "\".");
  }
  if (message.starts_with("near \"") && message.ends_with("\": syntax error")) {
    // 6 is the length of `near "` and 15 is the length of `": syntax error`, so `near "FORM":
    // syntax error` yields FORM.
    std::string near = message.substr(6, message.size() - 6 - 15);
    std::size_t at = text::FindText(sql, near);
    // Positions are 1-based in the statement text; an unfound token points at 1.
    return SyntaxError(at == std::string_view::npos ? 1 : at + 1, near, "syntax error.");
  }
  if (message == "incomplete input") {
    // Points just past the end of the statement.
    return SyntaxError(sql.size() + 1, "", "the statement is incomplete.");
  }
  return DatabaseError(message);
}

void Connection::RunAtomically(const std::function<void()>& statement) {
  // Clears the log and bumps the generation, then runs the statement. On success it applies
  // deferred removals and commits unless a transaction is open. On failure outside a transaction
  // it rolls storage back. Inside a transaction it undoes only this statement's logged changes; if
  // that undo fails, it rolls back the whole transaction and redeclares the tables.
  WriteLog& log = context_->log;
  log.Clear();
  ++context_->generation;
  try {
    statement();
    // Removals recorded during the statement are applied only after it finishes without error.
    for (const WriteLog::Removal& removal : log.removals) {
      database_->DeleteRow(removal.table, removal.row);
    }
    log.Clear();
    if (!in_transaction_ && database_->Writable()) database_->Commit();
  } catch (const std::exception& e) {
    // Gives the message DatabaseError's form; it is then rethrown as an Error.
    std::string message = DatabaseError(e.what()).what();
    if (!in_transaction_) {
      if (database_->Writable()) database_->Rollback();
      log.Clear();
      throw Error(message);
    }
    try {
      // Inserts and updates already made by this statement, latest first.
      for (auto it = log.changes.rbegin(); it != log.changes.rend(); ++it) {
        if (it->inserted) {
          database_->DeleteRow(it->table, it->row);
        } else {
          database_->UpdateRow(it->table, it->row, it->before);
        }
      }
    } catch (const std::exception& undo) {
      database_->Rollback();
      in_transaction_ = false;
      log.Clear();
      DeclareTables();
      throw DatabaseError(message + " The statement could not be undone (" + undo.what() +
                          "); the transaction was rolled back.");
    }
    log.Clear();
    throw Error(message);
  }
}

void Connection::RunDdl(const DdlStatement& ddl) {
  // DDL is refused on a read-only database.
  if (!database_->Writable()) throw ReadOnlyError(path_);
  if (const auto* create = std::get_if<CreateTableStatement>(&ddl)) {
    database_->CreateTable(create->table);
  } else if (const auto* drop = std::get_if<DropTableStatement>(&ddl)) {
    database_->DropTable(drop->table);
  } else if (const auto* index = std::get_if<CreateIndexStatement>(&ddl)) {
    database_->CreateIndex(index->table, index->index);
  } else if (const auto* drop_index = std::get_if<DropIndexStatement>(&ddl)) {
    database_->DropIndex(drop_index->table, drop_index->index);
  }
}

std::unique_ptr<Statement> Connection::Prepare(std::string_view sql) {
  return std::make_unique<Statement>(Statement::PrepareKey{}, *this, std::string(sql));
}

std::size_t Connection::Execute(std::string_view sql, const std::vector<Param>& params) {
  std::unique_ptr<Statement> statement = Prepare(sql);
  for (const Param& param : params)
    statement->Bind(param.name, param.value);
  return statement->Execute();
}

QueryResult Connection::Query(std::string_view sql, const std::vector<Param>& params) {
  std::unique_ptr<Statement> statement = Prepare(sql);
  for (const Param& param : params)
    statement->Bind(param.name, param.value);
  // Checked here, before any rows are read.
  if (!statement->ReturnsRows()) throw DatabaseError("The statement returns no rows.");
  QueryResult result;
  // Column descriptions are collected before stepping.
  for (std::size_t i = 0; i < statement->ColumnCount(); ++i) {
    result.columns.push_back(statement->Column(i));
  }
  statement->Open();
  while (statement->Next()) {
    std::vector<Value> row;
    row.reserve(result.columns.size());
    for (std::size_t i = 0; i < result.columns.size(); ++i)
      row.push_back(statement->Get(i));
    result.rows.push_back(std::move(row));
  }
  return result;
}

void Connection::BeginTransaction() {
  if (in_transaction_) throw DatabaseError("A transaction is already active.");
  // A transaction is only this flag; while it is set, RunAtomically leaves commits to Commit.
  in_transaction_ = true;
}

void Connection::Commit() {
  // Committing with no transaction does nothing.
  if (!in_transaction_) return;
  in_transaction_ = false;
  CommitStorage(PageCache::Durability::kNow);
}

void Connection::CommitRetaining() {
  if (!in_transaction_) throw DatabaseError("No transaction is active.");
  // Keeps the transaction open.
  CommitStorage(PageCache::Durability::kWithNextCommit);
}

void Connection::CommitStorage(PageCache::Durability durability) {
  // A read-only database has nothing to commit.
  if (!database_->Writable()) return;
  try {
    database_->Commit(durability);
  } catch (const Error& e) {
    // A failed commit ends the transaction and redeclares the tables.
    in_transaction_ = false;
    DeclareTables();
    throw DatabaseError(e.what());
  }
}

void Connection::Rollback() {
  if (!in_transaction_) return;
  // Cleared first, so the transaction ends even if the rollback throws; tables are redeclared on
  // both paths.
  in_transaction_ = false;
  try {
    if (database_->Writable()) database_->Rollback();
  } catch (const Error& e) {
    DeclareTables();
    throw DatabaseError(e.what());
  }
  DeclareTables();
}

}  // namespace vellutab::accessdb::sql
