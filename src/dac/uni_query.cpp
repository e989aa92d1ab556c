/*
 * Runs one SQL text on a TUniConnection: it finds the text's :name parameters, binds their values,
 * and either executes the statement or opens a cache of rows that navigation fills forward from
 * the engine cursor. A run uses prepared_ when Prepare has been called; otherwise it uses
 * transient_, which lasts for one ExecSQL or until the result is closed. cursor_ points at
 * whichever statement an open result is reading. Edits become update, insert or delete statements
 * on the single table named after "from", and the row is located by its key columns or by all its
 * original values. The cached row changes only after the database reports a changed row.
 */
#include "dac/uni_query.h"

#include <algorithm>

#include "accessdb/connection.h"
#include "dac/field_type_map.h"
#include "dac/uni_meta_data.h"
#include "platform/text.h"

namespace vellutab {

using accessdb::Value;
namespace sql = accessdb::sql;

namespace {

// Brackets the generated table and column names so that names with spaces or reserved words still
// parse.
std::string Bracketed(std::string_view name) {
  return "[" + std::string(name) + "]";
}

}  // namespace

std::vector<std::string> ParameterNamesOf(std::string_view text) {
  std::vector<std::string> names;
  std::vector<sql::Token> tokens;
  // Catching lexer errors here lets SetSQL accept any text; the error comes out later, when the
  // text is prepared.
  try {
    tokens = sql::Tokenize(text);
  } catch (const Error&) {
    return names;
  }
  for (const sql::Token& token : tokens) {
    if (token.kind != sql::TokenKind::kParameter) continue;
    // Duplicates are compared with SameText, and the first spelling is kept. For example, "a=:Id
    // or b=:id" yields only {"Id"}.
    bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return text::SameText(name, token.value);
    });
    if (!seen) names.push_back(token.value);
  }
  return names;
}

TUniQuery::TUniQuery(TUniConnection* connection) {
  SetConnection(connection);
}

TUniQuery::~TUniQuery() {
  // Close releases a transient cursor and Unprepare frees the prepared statement. Unregistering
  // comes last, so the connection no longer calls back into this object.
  Close();
  Unprepare();
  if (connection_) connection_->RemoveClient(this);
}

void TUniQuery::SetConnection(TUniConnection* connection) {
  // Setting the same connection again does nothing, so an open result survives the call.
  if (connection == connection_) return;
  Close();
  Unprepare();
  if (connection_) connection_->RemoveClient(this);
  connection_ = connection;
  if (connection_) connection_->AddClient(this);
}

void TUniQuery::SetSQL(std::string_view text) {
  Close();
  Unprepare();
  sql_ = text;
  // The old parameters and their values are dropped; the new TUniParam objects start out null.
  params_.clear();
  for (std::string& name : ParameterNamesOf(sql_))
    params_.push_back(std::make_unique<TUniParam>(std::move(name)));
}

void TUniQuery::Prepare() {
  if (prepared_) return;
  if (!connection_) throw sql::DatabaseError("The query has no connection.");
  prepared_ = connection_->SqlConnection().Prepare(sql_);
  // Places are looked up once; each execution then binds by place.
  prepared_places_.clear();
  // If any name lookup raises, the statement is discarded, so Prepared() stays false and no
  // half-filled place list remains.
  try {
    for (const auto& param : params_)
      prepared_places_.push_back(prepared_->ParameterIndex(param->Name()));
  } catch (...) {
    prepared_.reset();
    prepared_places_.clear();
    throw;
  }
}

void TUniQuery::Unprepare() {
  // Only a result that is reading the prepared statement is closed here.
  if (cursor_ == prepared_.get()) Close();
  prepared_.reset();
  prepared_places_.clear();
}

TUniParam* TUniQuery::FindParam(std::string_view name) {
  for (auto& param : params_) {
    if (text::SameText(param->Name(), name)) return param.get();
  }
  return nullptr;
}

TUniParam& TUniQuery::ParamByName(std::string_view name) {
  TUniParam* param = FindParam(name);
  if (!param) throw sql::DatabaseError("Parameter \"" + std::string(name) + "\" not found.");
  return *param;
}

sql::Statement& TUniQuery::StatementForRun() {
  if (prepared_) return *prepared_;
  if (!connection_) throw sql::DatabaseError("The query has no connection.");
  // Without Prepare, every run prepares the text again and replaces whatever transient_ held.
  transient_ = connection_->SqlConnection().Prepare(sql_);
  return *transient_;
}

void TUniQuery::BindParams(sql::Statement& statement) {
  // Binding by place is used only for the prepared statement, and only when a place was recorded
  // for every parameter; in every other case parameters are bound by name.
  if (&statement == prepared_.get() && prepared_places_.size() == params_.size()) {
    for (std::size_t i = 0; i < params_.size(); ++i)
      statement.BindAt(prepared_places_[i], params_[i]->Value());
    return;
  }
  for (const auto& param : params_)
    statement.Bind(param->Name(), param->Value());
}

void TUniQuery::ExecSQL() {
  Close();
  // Zeroed before the run so that a failing Execute leaves 0 instead of the previous count.
  rows_affected_ = 0;
  sql::Statement& statement = StatementForRun();
  BindParams(statement);
  rows_affected_ = statement.Execute();
  transient_.reset();
}

void TUniQuery::Open() {
  Close();
  sql::Statement& statement = StatementForRun();
  // The check happens before binding, and the transient statement is freed so nothing of the
  // rejected text remains.
  if (!statement.ReturnsRows()) {
    transient_.reset();
    throw sql::DatabaseError("The statement returns no rows.");
  }
  BindParams(statement);
  // cursor_ must be set before FetchRow, which reads through it.
  cursor_ = &statement;
  fetched_all_ = false;
  try {
    cursor_->Open();
    // The first row is fetched right away so that the type detection below can look at its values.
    FetchRow();
  } catch (...) {
    cursor_ = nullptr;
    transient_.reset();
    rows_.clear();
    throw;
  }
  bool unicode = connection_->UseUnicode();
  for (std::size_t i = 0; i < statement.ColumnCount(); ++i) {
    sql::ResultColumn column = statement.Column(i);
    TFieldType type = FieldTypeOfDeclaredType(column.declared_type, unicode);
    std::string table_column;
    if (type == TFieldType::ftUnknown) {
      // When the declared type maps to nothing, the type is guessed from the first row's value
      // kind, or from null when there are no rows. table_column stays empty, so Post and KeyFields
      // treat the column as not belonging to the table.
      type =
          FieldTypeOfValue(rows_.empty() ? accessdb::ValueKind::kNull : rows_[0][i].kind, unicode);
    } else {
      table_column = column.name;
    }
    fields_.push_back(std::make_unique<TUniField>(
        column.name, type, FieldSizeOfDeclaredType(column.declared_type), table_column));
  }
  state_ = TDataSetState::dsBrowse;
  // FetchAll defaults to true. A failure while reading the rest closes the query before the error
  // is rethrown.
  if (specific_options_.BoolValue("FetchAll", true)) {
    try {
      FetchAllRows();
    } catch (...) {
      Close();
      throw;
    }
  }
  // First loads row 0 into the fields and sets Eof when the result is empty.
  First();
}

void TUniQuery::Close() {
  // Only a transient statement belongs to the result; a prepared one is kept for later runs.
  if (cursor_ && cursor_ == transient_.get()) transient_.reset();
  cursor_ = nullptr;
  state_ = TDataSetState::dsInactive;
  fields_.clear();
  rows_.clear();
  fetched_all_ = false;
  current_ = 0;
  eof_ = true;
  bof_ = true;
}

bool TUniQuery::FetchRow() {
  // Once the cursor has reported its end, fetched_all_ stops any further reads.
  if (fetched_all_ || !cursor_) return false;
  if (!cursor_->Next()) {
    fetched_all_ = true;
    return false;
  }
  std::vector<Value> row;
  std::size_t count = cursor_->ColumnCount();
  row.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    row.push_back(cursor_->Get(i));
  rows_.push_back(std::move(row));
  return true;
}

void TUniQuery::FetchAllRows() {
  while (FetchRow()) {
  }
}

TUniField* TUniQuery::FindField(std::string_view name) {
  for (auto& field : fields_) {
    if (text::SameText(field->FieldName(), name)) return field.get();
  }
  return nullptr;
}

TUniField& TUniQuery::FieldByName(std::string_view name) {
  TUniField* field = FindField(name);
  if (!field) throw sql::UnknownColumnError(name);
  return *field;
}

std::vector<std::string> TUniQuery::FieldNames() const {
  std::vector<std::string> names;
  for (const auto& field : fields_)
    names.push_back(field->FieldName());
  return names;
}

void TUniQuery::LoadCurrentRow() {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // With current_ past the cache, as in an empty result, every field gets a null value.
    fields_[i]->SetValue(current_ < rows_.size() ? rows_[current_][i] : Value());
    fields_[i]->SetModified(false);
  }
}

void TUniQuery::First() {
  if (!Active()) return;
  // A pending edit is posted first. If Post fails, it rethrows, so the move does not happen.
  if (state_ != TDataSetState::dsBrowse) Post();
  current_ = 0;
  eof_ = rows_.empty();
  bof_ = true;
  LoadCurrentRow();
}

void TUniQuery::Next() {
  if (!Active() || eof_) return;
  if (state_ != TDataSetState::dsBrowse) Post();
  // Moves inside the cache first and fetches one more row only at its end. For example, with 3
  // cached rows and current_ at 2, FetchRow decides whether a fourth row exists.
  if (current_ + 1 < rows_.size() || FetchRow()) {
    ++current_;
    bof_ = false;
    LoadCurrentRow();
  } else {
    // Only Eof is set; the position stays on the last row.
    eof_ = true;
  }
}

void TUniQuery::Prior() {
  if (!Active() || bof_) return;
  if (state_ != TDataSetState::dsBrowse) Post();
  if (current_ > 0) {
    --current_;
    eof_ = false;
    LoadCurrentRow();
  } else {
    // Only Bof is set; the position stays on the first row.
    bof_ = true;
  }
}

void TUniQuery::Last() {
  if (!Active()) return;
  if (state_ != TDataSetState::dsBrowse) Post();
  FetchAllRows();
  // With 5 rows this gives current_ 4, eof_ false and bof_ false. With 1 row bof_ is true, because
  // the last row is also the first.
  current_ = rows_.empty() ? 0 : rows_.size() - 1;
  eof_ = rows_.empty();
  bof_ = rows_.size() <= 1;
  LoadCurrentRow();
}

bool TUniQuery::MoveToRecNo(std::size_t rec_no) {
  if (!Active() || rec_no == 0) return false;
  if (state_ != TDataSetState::dsBrowse) Post();
  // Fetches only what is needed. For example, asking for rec_no 10 with 3 rows cached fetches at
  // most 7 more and stops early at the end of the result.
  while (rows_.size() < rec_no && FetchRow()) {
  }
  if (rows_.size() < rec_no) return false;
  current_ = rec_no - 1;
  eof_ = false;
  bof_ = current_ == 0;
  LoadCurrentRow();
  return true;
}

std::size_t TUniQuery::RecordCount() {
  // Without QueryRecCount this counts only the rows cached so far, which can be fewer than the
  // result holds when FetchAll is off.
  if (query_rec_count_) FetchAllRows();
  return rows_.size();
}

// Editing ------------------------------------------------------------------------------------

std::string TUniQuery::EditTable() const {
  // A table is accepted only when exactly one "from" appears, followed by a plain or bracketed
  // name, and that name is followed by the end of the text, "where", "order" or ";". For example,
  // "select * from T where x=1" gives T, while "from A, B" or a second "from" clears the name and
  // raises.
  std::vector<sql::Token> tokens = sql::Tokenize(sql_);
  std::string table;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!tokens[i].IsWord("from")) continue;
    const sql::Token& name = tokens[i + 1];
    bool single = i + 2 >= tokens.size() || tokens[i + 2].IsWord("where") ||
                  tokens[i + 2].IsWord("order") || tokens[i + 2].IsSymbol(";");
    if ((name.kind == sql::TokenKind::kWord || name.kind == sql::TokenKind::kBracketName) &&
        single && table.empty()) {
      table = name.value;
      continue;
    }
    table.clear();
    break;
  }
  if (table.empty()) {
    throw sql::NotSupportedError("Changing the rows of a query that does not read one table");
  }
  return table;
}

std::vector<std::size_t> TUniQuery::KeyFields(const std::string& table) {
  std::vector<std::size_t> key;
  // Every column of the stored row key must be among this query's table columns; if even one is
  // missing, the key is abandoned.
  for (const RowKeyColumn& column : RowKeyColumns(connection_->SqlConnection().Storage(), table)) {
    auto found = std::find_if(fields_.begin(), fields_.end(), [&](const auto& field) {
      return text::SameText(field->TableColumn(), column.name);
    });
    if (found == fields_.end()) {
      key.clear();
      break;
    }
    key.push_back(static_cast<std::size_t>(found - fields_.begin()));
  }
  if (!key.empty()) return key;
  // Without a key every original value of the row has to match.
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!fields_[i]->TableColumn().empty()) key.push_back(i);
  }
  return key;
}

std::string TUniQuery::WhereClause(const std::vector<std::size_t>& key_fields,
                                   std::vector<sql::Param>& params) const {
  std::string where;
  for (std::size_t i : key_fields) {
    if (!where.empty()) where += " and ";
    // Matches against the cached values of the row as it was read, not against the field values
    // being edited.
    const Value& original = rows_[current_][i];
    where += Bracketed(fields_[i]->TableColumn());
    // A null original is written as "is null", because "=" never matches null in SQL.
    if (original.IsNull()) {
      where += " is null";
    } else {
      // Numbering continues from params.size(), so the key names follow Post's value names without
      // clashing. For example, v0 and v1 for two changed columns, then k2 and k3 for the key.
      std::string name = "k" + std::to_string(params.size());
      where += "=:" + name;
      params.push_back({name, original});
    }
  }
  return where;
}

void TUniQuery::Edit() {
  if (!Active()) throw sql::DatabaseError("The query is not open.");
  if (state_ != TDataSetState::dsBrowse) return;
  // Editing an empty result becomes an insert.
  if (rows_.empty()) {
    Insert();
    return;
  }
  FetchAllRows();  // no cursor may be reading the table while it changes
  state_ = TDataSetState::dsEdit;
}

void TUniQuery::Insert() {
  if (!Active()) throw sql::DatabaseError("The query is not open.");
  if (state_ != TDataSetState::dsBrowse) Post();
  FetchAllRows();
  // The new row is placed at the current row's index, which puts it before that row, or at 0 when
  // the cache is empty; Append then moves it to the end.
  insert_at_ = rows_.empty() ? 0 : current_;
  state_ = TDataSetState::dsInsert;
  for (auto& field : fields_) {
    // Fields start out null and unmodified, so only the fields set afterwards are written by the
    // insert.
    field->SetValue(Value());
    field->SetModified(false);
  }
}

void TUniQuery::Append() {
  Insert();
  insert_at_ = rows_.size();
}

void TUniQuery::Cancel() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  state_ = TDataSetState::dsBrowse;
  // Reloading from the cache restores the fields' former values; after an insert, the current row
  // is shown again.
  LoadCurrentRow();
}

void TUniQuery::Post() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  std::vector<sql::Param> params;
  std::string statement_text;
  std::string table;
  try {
    table = EditTable();
    std::string columns, values;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      // Only modified fields that map to a table column are written; other columns are skipped.
      if (!fields_[i]->Modified() || fields_[i]->TableColumn().empty()) continue;
      std::string name = "v" + std::to_string(params.size());
      std::string placeholder = ":" + name;
      params.push_back({name, fields_[i]->Value()});
      if (state_ == TDataSetState::dsEdit) {
        columns +=
            (columns.empty() ? "" : ",") + Bracketed(fields_[i]->TableColumn()) + "=" + placeholder;
      } else {
        columns += (columns.empty() ? "" : ",") + Bracketed(fields_[i]->TableColumn());
        values += (values.empty() ? "" : ",") + placeholder;
      }
    }
    if (state_ == TDataSetState::dsEdit) {
      // An edit with no modified fields goes back to browsing without touching the database.
      if (columns.empty()) {
        Cancel();
        return;
      }
      statement_text = "update " + Bracketed(table) + " set " + columns + " where " +
                       WhereClause(KeyFields(table), params);
    } else {
      if (columns.empty()) throw sql::DatabaseError("The new row has no values.");
      statement_text =
          "insert into " + Bracketed(table) + " (" + columns + ") values (" + values + ")";
    }
    std::size_t changed = connection_->SqlConnection().Execute(statement_text, params);
    // A count of zero means the where clause matched no row, because the original values no longer
    // match, and this is treated as a failure.
    if (changed == 0) throw sql::DatabaseError("The row to change was not found in the table.");
  } catch (...) {
    // Any failure, including EditTable's, returns the query to dsBrowse before rethrowing.
    Cancel();
    throw;
  }
  // The cached row takes the values the fields hold; it does not hold anything the database filled
  // in itself.
  std::vector<Value> row;
  for (const auto& field : fields_)
    row.push_back(field->Value());
  if (state_ == TDataSetState::dsEdit) {
    rows_[current_] = std::move(row);
  } else {
    // Insert had already read every row, so insert_at_ is a valid position in rows_.
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(insert_at_), std::move(row));
    current_ = insert_at_;
    eof_ = false;
  }
  state_ = TDataSetState::dsBrowse;
  LoadCurrentRow();
}

void TUniQuery::Delete() {
  if (!Active() || rows_.empty()) return;
  // A pending edit is abandoned, not posted.
  Cancel();
  // Fetching every row first means no cursor is reading the table while the delete runs, the same
  // as in Edit.
  FetchAllRows();
  std::string table = EditTable();
  std::vector<sql::Param> params;
  std::string where = WhereClause(KeyFields(table), params);
  std::size_t changed = connection_->SqlConnection().Execute(
      "delete from " + Bracketed(table) + " where " + where, params);
  if (changed == 0) throw sql::DatabaseError("The row to delete was not found in the table.");
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(current_));
  // Deleting the last row steps back one. For example, deleting row 3 of 3 leaves current_ at
  // index 1.
  if (current_ >= rows_.size() && current_ > 0) --current_;
  eof_ = rows_.empty();
  LoadCurrentRow();
}

void TUniQuery::ConnectionDestroyed() {
  ConnectionClosing();
  // Clearing the pointer keeps the destructor and SetConnection from unregistering with a
  // connection that is gone.
  connection_ = nullptr;
}

void TUniQuery::ConnectionClosing() {
  Close();
  Unprepare();
  // This also frees a transient statement that no open result is reading.
  transient_.reset();
}

}  // namespace vellutab
