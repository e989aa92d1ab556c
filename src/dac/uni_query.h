#pragma once

// TUniQuery: one SQL statement on a connection, with named parameters (":name"), executed or
// opened as a result set. Parameters are found in the SQL text (never inside strings, [names],
// #dates# or comments), keep their values between executions and are bound at each ExecSQL or
// Open. Prepare keeps the engine statement for repeated executions; without it every execution
// prepares the text afresh.
//
// A result set is read forward as it is navigated (all at once unless the specific option
// "FetchAll" is "False"); rows already read stay, so First goes back without running again.
// RecordCount reads every row when QueryRecCount is on, otherwise counts the rows read so far.
//
// Editing (Edit / Insert / Append, field setters, Post; Delete) works on a query over a single
// table and applies each posted change to the database at once: the row is found by its primary
// key (or first unique index), or by all its original values when the table has none. A change
// that fails raises the database's message and is abandoned.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "accessdb/value.h"
#include "dac/uni_connection.h"
#include "dac/uni_field.h"
#include "dac/uni_param.h"

namespace vellutab {

namespace accessdb::sql {
class Statement;
struct Param;
}  // namespace accessdb::sql

enum class TDataSetState : std::uint8_t { dsInactive = 0, dsBrowse = 1, dsEdit = 2, dsInsert = 3 };

class TUniQuery : public TConnectionClient {
 public:
  explicit TUniQuery(TUniConnection* connection = nullptr);
  ~TUniQuery() override;
  TUniQuery(const TUniQuery&) = delete;
  TUniQuery& operator=(const TUniQuery&) = delete;

  TUniConnection* Connection() const { return connection_; }
  // Closes and unprepares first.
  void SetConnection(TUniConnection* connection);

  const std::string& SQL() const { return sql_; }
  // Closes, unprepares and makes the parameter list of the new text (values start null).
  void SetSQL(std::string_view sql);

  // Options. AutoPrepare, UniDirectional and FetchRows are kept for the callers and change
  // nothing else; QueryRecCount makes RecordCount read every row.
  bool AutoPrepare() const { return auto_prepare_; }
  void SetAutoPrepare(bool value) { auto_prepare_ = value; }
  bool UniDirectional() const { return uni_directional_; }
  void SetUniDirectional(bool value) { uni_directional_ = value; }
  int FetchRows() const { return fetch_rows_; }
  void SetFetchRows(int rows) { fetch_rows_ = rows; }
  bool QueryRecCount() const { return query_rec_count_; }
  void SetQueryRecCount(bool value) { query_rec_count_ = value; }
  bool CachedUpdates() const { return cached_updates_; }
  void SetCachedUpdates(bool value) { cached_updates_ = value; }
  // "FetchAll": "False" reads rows as they are navigated.
  TSpecificOptions& SpecificOptions() { return specific_options_; }

  // Prepares the text on the connection (connecting when needed). Raises the database message
  // for a syntax error, an unknown table or column.
  void Prepare();
  void Unprepare();
  bool Prepared() const { return prepared_ != nullptr; }

  std::size_t ParamCount() const { return params_.size(); }
  TUniParam& Params(std::size_t index) { return *params_.at(index); }
  // The parameter of this name (ASCII case ignored, no ":"); raises when the text has none.
  TUniParam& ParamByName(std::string_view name);
  TUniParam* FindParam(std::string_view name);

  // Runs the statement with the parameters' values. Raises the database message.
  void ExecSQL();
  // Rows inserted, changed or deleted by the last ExecSQL (0 for other statements).
  std::size_t RowsAffected() const { return rows_affected_; }

  // Runs a row-returning statement and stands on its first row. Raises the database message,
  // and for a statement that returns no rows.
  void Open();
  void Close();
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  TDataSetState State() const { return state_; }

  std::size_t FieldCount() const { return fields_.size(); }
  TUniField& Fields(std::size_t index) { return *fields_.at(index); }
  TUniField& FieldByName(std::string_view name);
  TUniField* FindField(std::string_view name);
  std::vector<std::string> FieldNames() const;

  void First();
  void Next();
  void Prior();
  // Reads every row and stands on the last.
  void Last();
  // Stands on row `rec_no` (1-based), reading rows up to it; false when there are fewer rows.
  bool MoveToRecNo(std::size_t rec_no);
  // True when the result is empty or Next went past the last row.
  bool Eof() const { return eof_; }
  // True when the result is empty or Prior went before the first row.
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return rows_.empty(); }
  // 1-based number of the current row; 0 when there is none.
  std::size_t RecNo() const { return rows_.empty() ? 0 : current_ + 1; }
  std::size_t RecordCount();

  void Edit();
  void Insert();
  void Append();
  // Applies the edited or inserted row to the table; on failure the change is abandoned (the
  // row shows its former values) and the database message is raised.
  void Post();
  void Cancel();
  // Deletes the current row from the table at once.
  void Delete();

  void ConnectionClosing() override;
  void ConnectionDestroyed() override;

 private:
  accessdb::sql::Statement& StatementForRun();
  void BindParams(accessdb::sql::Statement& statement);
  // Reads the next row into rows_; false at the end.
  bool FetchRow();
  void FetchAllRows();
  void LoadCurrentRow();
  // The table an editable query reads; raises when the text is not over a single table.
  std::string EditTable() const;
  std::vector<std::size_t> KeyFields(const std::string& table);
  std::string WhereClause(const std::vector<std::size_t>& key_fields,
                          std::vector<accessdb::sql::Param>& params) const;

  TUniConnection* connection_ = nullptr;
  std::string sql_;
  std::vector<std::unique_ptr<TUniParam>> params_;
  std::unique_ptr<accessdb::sql::Statement> prepared_;
  std::vector<std::size_t> prepared_places_;             // each parameter's place in prepared_
  std::unique_ptr<accessdb::sql::Statement> transient_;  // the statement of an unprepared run
  accessdb::sql::Statement* cursor_ = nullptr;           // the open result's statement
  bool auto_prepare_ = true;
  bool uni_directional_ = false;
  int fetch_rows_ = 25;
  bool query_rec_count_ = false;
  bool cached_updates_ = false;
  TSpecificOptions specific_options_;
  std::size_t rows_affected_ = 0;

  TDataSetState state_ = TDataSetState::dsInactive;
  std::vector<std::unique_ptr<TUniField>> fields_;
  std::vector<std::vector<accessdb::Value>> rows_;
  bool fetched_all_ = false;
  std::size_t current_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  std::size_t insert_at_ = 0;
};

// The distinct ":name" parameters of an Access SQL text in order of first use, as written (without
// ":"); none for a text the lexer cannot read (running it then reports the error).
std::vector<std::string> ParameterNamesOf(std::string_view sql);

}  // namespace vellutab
