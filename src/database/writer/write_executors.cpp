/*
 * Pushes rows into the database through parameterized queries. TDBWriteExecutor holds the query,
 * the helper, the value binder and the transaction grouping: BeginGroups and StartGroup run in
 * Prepare, RowDone after each stored row, and EndGroups in Finish. TOneByOneExecutor runs one
 * statement per row, while TSimpleUpsertExecutor tries an update and inserts only when the update
 * touched no row. The calls must come in order: creator, field names and query set, then Prepare,
 * then SetValue for each field and Execute for each row, then Finish.
 */
#include "database/writer/write_executors.h"

#include "dac/uni_connection.h"
#include "dac/uni_param.h"
#include "dac/uni_query.h"
#include "database/db_helper.h"
#include "database/sql/sql_creator.h"
#include "log/log.h"
#include "platform/error.h"
#include "valueparse/value_utils.h"

namespace vellutab {

namespace {

constexpr const char* kLineBreak = "\r\n";

// The bound kind picks the setter, and the field type then chooses between long text, wide string
// and plain string, or between bytes and a typed binary load.
void SetParam(TUniParam& param, const TBoundValue& value) {
  using Kind = TBoundValue::Kind;
  switch (value.kind) {
    case Kind::kNull:
      param.SetNull(value.type);
      if (IsLobType(value.type)) param.SetParamType(TParamType::ptInput);
      return;
    case Kind::kInteger:
      param.SetAsInteger(value.integer);
      return;
    case Kind::kReal:
      param.SetAsFloat(value.real);
      return;
    case Kind::kBoolean:
      param.SetAsBoolean(value.boolean);
      return;
    case Kind::kDateTime:
      // Date-times travel in the real member of the bound value.
      param.SetAsDateTime(value.real);
      return;
    case Kind::kNumberText:
      param.SetAsString(value.text);
      return;
    case Kind::kText:
      if (IsTextLobType(value.type)) {
        param.SetAsLongText(value.text, value.type);
      } else if (value.type == TFieldType::ftWideString) {
        param.SetAsWideString(value.text);
      } else {
        param.SetAsString(value.text);
      }
      return;
    case Kind::kBytes:
      if (value.type == TFieldType::ftVarBytes) {
        param.SetAsBytes(value.text);
      } else {
        param.LoadFromBytes(value.text, value.type);
      }
      return;
  }
}

}  // namespace

TDBWriteExecutor::~TDBWriteExecutor() = default;

void TDBWriteExecutor::SetQuery(TUniQuery* query) {
  query_ = query;
  // The helper is looked up by the connection's provider name, so the query needs a connection,
  // and SetQuery must come before Prepare, which reads Helper().
  helper_ = CreateByRole<TDBHelper>(query->Connection()->ProviderName(), "DBHelper", "TDBHelper");
}

const std::string& TDBWriteExecutor::FieldName(int index) const {
  // at() throws on an index outside the field names.
  return field_names_->at(static_cast<std::size_t>(index));
}

const TBoundValue& TDBWriteExecutor::BindValue(int index, const std::string& value) {
  try {
    return binder_->Bind(index, value);
  } catch (const std::exception& error) {
    // Both executors raise with this same prefix, followed by the field name, a line break and the
    // binder's message.
    throw Error("TOneByOneExecutor.SetValue " + FieldName(index) + kLineBreak + error.what());
  }
}

void TDBWriteExecutor::PrepareBinder() {
  binder_ = std::make_unique<TValueBinder>(*creator_, kParameterRules,
                                           query_->Connection()->UseUnicode());
  binder_->Prepare();
}

void TDBWriteExecutor::BeginGroups() {
  TUniConnection& connection = *query_->Connection();
  group_size_ = Helper().CommitInterval();
  // A transaction left open is rolled back, unless it holds this load's clearing.
  if (Helper().UseTransaction() && connection.InTransaction() && !keep_transaction_) {
    connection.Rollback();
  }
}

void TDBWriteExecutor::StartGroup() {
  TUniConnection& connection = *query_->Connection();
  if (Helper().UseTransaction() && !connection.InTransaction()) connection.StartTransaction();
}

void TDBWriteExecutor::RowDone(int row) {
  ++rows_written_;
  // The flag is cleared on every stored row, so it reports only on the latest commit.
  group_commit_failed_ = false;
  // row is 0-based: with a group size of 100, the commit runs after rows 99, 199 and so on,
  // meaning every 100th row. The group size must not be 0 when transactions are used.
  if (!Helper().UseTransaction() || (row + 1) % group_size_ != 0) return;
  // A load commits over and over: each group is made durable by the next one's commit, and the
  // last by EndGroups.
  try {
    query_->Connection()->CommitRetaining();
  } catch (const Error&) {
    // The flag is set before the rethrow, so LostUncommittedRows reports the loss once the error
    // is caught.
    group_commit_failed_ = true;
    throw;
  }
}

void TDBWriteExecutor::EndGroups() {
  TUniConnection& connection = *query_->Connection();
  if (!Helper().UseTransaction() || !connection.InTransaction()) return;
  // A table cleared for this load keeps its rows when not one new row arrived.
  if (keep_transaction_ && rows_written_ == 0) {
    // A rollback here undoes the clearing too.
    connection.Rollback();
  } else {
    connection.Commit();
  }
}

void TOneByOneExecutor::Prepare() {
  date_trace_.clear();
  BeginGroups();
  if (query_->Prepared()) query_->Unprepare();
  query_->SetAutoPrepare(false);
  query_->SetSQL(creator_->BuildSql());
  try {
    // Statements with large-object fields are not prepared, and Finish likewise unprepares only
    // those without them.
    if (!creator_->HasLobFields()) query_->Prepare();
    StartGroup();
    params_.clear();
    // params_[i] belongs to field i, so SetValue's index picks the parameter of the same field.
    for (std::size_t i = 0; i < field_names_->size(); ++i)
      params_.push_back(&query_->ParamByName(creator_->ParamName(static_cast<int>(i))));
    PrepareBinder();
  } catch (const std::exception& error) {
    throw Error(query_->SQL() + kLineBreak + error.what());
  }
}

void TOneByOneExecutor::TraceDate(int index, const std::string& value) {
  const std::string& field = FieldName(index);
  // Only date fields are recorded, skipping null words and the field's null text, as
  // field=>"value" entries separated by four spaces.
  if (binder_->IsDateField(index) && !IsNullWord(value) && !creator_->IsNullText(field, value)) {
    date_trace_.append(field).append("=>\"").append(value).append("\"    ");
  }
}

void TOneByOneExecutor::SetValue(int row, int index, const std::string& value) {
  // Tracing covers only rows 0 through kDateTracedRows.
  if (row <= kDateTracedRows) TraceDate(index, value);
  SetParam(*params_.at(static_cast<std::size_t>(index)), BindValue(index, value));
}

void TOneByOneExecutor::Execute(int row) {
  try {
    query_->ExecSQL();
  } catch (const std::exception& error) {
    // The trace is logged only when the failing row is one of the traced rows.
    if (row <= kDateTracedRows && !date_trace_.empty()) {
      GetLogger().Error("In TUniDBWriter.Write, All Date: " + date_trace_);
    }
    date_trace_.clear();
    throw Error(query_->SQL() + kLineBreak + error.what());
  }
  // The trace is cleared after each row, whether it succeeded or failed, so it holds one row's
  // dates at most.
  date_trace_.clear();
  RowDone(row);
}

void TOneByOneExecutor::Finish() {
  EndGroups();
  if (!creator_->HasLobFields()) query_->Unprepare();
  date_trace_.clear();
}

TSimpleUpsertExecutor::~TSimpleUpsertExecutor() = default;

void TSimpleUpsertExecutor::Prepare() {
  creator_->Prepare();
  TUniConnection* connection = query_->Connection();
  update_ = std::make_unique<TUniQuery>(connection);
  insert_ = std::make_unique<TUniQuery>(connection);
  update_->SetSQL(creator_->BuildUpdate());
  insert_->SetSQL(creator_->BuildInsert());
  // Each query is prepared separately, so an error names the SQL of the one that failed.
  for (TUniQuery* query : {update_.get(), insert_.get()}) {
    try {
      query->Prepare();
    } catch (const std::exception& error) {
      throw Error(query->SQL() + kLineBreak + error.what());
    }
  }
  // Unlike the one-by-one executor, grouping begins only after both statements are prepared.
  BeginGroups();
  StartGroup();
  update_params_.clear();
  insert_params_.clear();
  PrepareBinder();
  for (std::size_t i = 0; i < field_names_->size(); ++i) {
    const std::string& name = creator_->ParamName(static_cast<int>(i));
    // A null entry is skipped by SetValue, so a field missing from one statement is set only in
    // the other.
    update_params_.push_back(update_->FindParam(name));
    insert_params_.push_back(insert_->FindParam(name));
  }
}

void TSimpleUpsertExecutor::SetValue(int /*row*/, int index, const std::string& value) {
  const auto at = static_cast<std::size_t>(index);
  const TBoundValue& bound = BindValue(index, value);
  // One bound value feeds both statements, so the insert is ready if the update finds nothing.
  for (TUniParam* param : {update_params_.at(at), insert_params_.at(at)}) {
    if (param != nullptr) SetParam(*param, bound);
  }
}

void TSimpleUpsertExecutor::Execute(int row) {
  // running tracks which statement failed, so the raised error names that statement's SQL.
  TUniQuery* running = update_.get();
  try {
    update_->ExecSQL();
    // If a row with the key exists, the update changes it and no insert runs; if none exists, 0
    // rows are affected and the insert adds one. An update that matches several rows changes them
    // all.
    if (update_->RowsAffected() == 0) {
      running = insert_.get();
      insert_->ExecSQL();
    }
  } catch (const std::exception& error) {
    throw Error(running->SQL() + kLineBreak + error.what());
  }
  RowDone(row);
}

void TSimpleUpsertExecutor::Finish() {
  EndGroups();
  // The queries are destroyed here, and a later Prepare creates new ones.
  update_.reset();
  insert_.reset();
}

std::unique_ptr<TDBWriteExecutor> CreateWriteExecutor(const std::string& name) {
  if (name == "simple_upsert") return std::make_unique<TSimpleUpsertExecutor>();
  // Any other name, including "one_by_one" and unknown names, gets the one-by-one executor.
  return std::make_unique<TOneByOneExecutor>();
}

}  // namespace vellutab
