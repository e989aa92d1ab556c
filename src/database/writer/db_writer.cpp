/*
 * Implements the three writer layers: TDBWriter keeps the destination structure and passes it to
 * the statement builder, TUniDBWriter drives the load through one query on the target connection,
 * and TAccessWriter picks its executor. A load must run in order: BeforeWork checks the key,
 * clears the table if asked, then creates and prepares the executor; next come SetValue and Write
 * for each row; AfterWork then finishes and drops the executor. CommitItem, AcceptsMoreRows and
 * LostUncommittedRows read the connection or executor state between rows.
 */
#include "database/writer/db_writer.h"

#include "dac/uni_connection.h"
#include "dac/uni_query.h"
#include "database/db_helper.h"
#include "database/writer/sql_writer.h"
#include "platform/error.h"
#include "platform/text.h"
#include "valueparse/table_struct.h"

namespace vellutab {

void TDBWriter::SetTableStruct(TTableStruct* table_struct) {
  table_struct_ = table_struct;
  creator_.SetTableStruct(table_struct);
}

std::vector<std::string> TDBWriter::FieldNames() {
  // Without a structure the list is empty, and BeforeWork raises on that.
  return table_struct_ != nullptr ? table_struct_->FieldNames() : std::vector<std::string>{};
}

bool TDBWriter::NeedsSourceSample() {
  return table_struct_ != nullptr && table_struct_->HasAutoDetectDateFormat();
}

// No null check here, unlike NeedsSourceSample, so a structure must already be set.
void TDBWriter::ReadSourceSample(const SampleRows& samples) {
  table_struct_->ReadSourceSample(samples);
}

TUniDBWriter::TUniDBWriter() : query_(std::make_unique<TUniQuery>()) {}

TUniDBWriter::~TUniDBWriter() = default;

void TUniDBWriter::SetConnection(TUniConnection* connection) {
  query_->SetConnection(connection);
}

void TUniDBWriter::ClearTable() {
  TUniConnection& connection = *query_->Connection();
  // The clearing runs inside a transaction, so it can still be rolled back if Prepare fails or if
  // EndGroups finds no row was stored.
  if (!connection.InTransaction()) connection.StartTransaction();
  query_->SetSQL(creator_.BuildTruncate());
  try {
    query_->ExecSQL();
    return;
  } catch (const std::exception&) {
    // Access has no "truncate table": the delete statement does the clearing.
  }
  query_->SetSQL(creator_.BuildDelete());
  try {
    query_->ExecSQL();
  } catch (const std::exception& error) {
    // This undoes the transaction that holds the failed clearing before the delete's SQL and the
    // message are raised.
    connection.Rollback();
    throw Error(query_->SQL() + "\r\n" + error.what());
  }
}

void TUniDBWriter::BeforeWork() {
  // Reset on each load, so row indexes start at 0 again when a writer is reused.
  row_counter_ = 0;
  skip_ = false;
  const std::vector<std::string> fields = FieldNames();
  if (fields.empty()) throw Error("FieldNames is not init.");
  CheckUpdateKey(table_struct_->LoadType, table_struct_->UpdateKey, fields);
  BeforePrepare();
  // A subclass that sets skip_ in BeforePrepare stops here with no executor, and AfterWork then
  // returns at once.
  if (skip_) return;
  const bool clearing = text::SameText(table_struct_->LoadType, "replace");
  if (clearing) ClearTable();
  AfterClear();
  executor_ = CreateWriteExecutor(ChooseExecutor());
  executor_->SetCreator(&creator_);
  executor_->SetFieldNames(&table_struct_->FieldNames());
  // With clearing on, BeginGroups keeps the open transaction that holds the delete instead of
  // rolling it back.
  executor_->KeepOpenTransaction(clearing);
  executor_->SetQuery(query_.get());
  try {
    executor_->Prepare();
  } catch (...) {
    // The cleared rows come back when the load cannot start.
    if (clearing) query_->Connection()->Rollback();
    // Dropping the executor makes AfterWork do nothing after the failed start.
    executor_.reset();
    throw;
  }
}

void TUniDBWriter::AfterWork() {
  if (!executor_) return;
  executor_->Finish();
  executor_.reset();
  AfterFinish();
}

void TUniDBWriter::SetValue(int index, const std::string& value) {
  // row_counter_ is advanced only after Execute, so a row's values and its execution share one
  // index: the first row is 0.
  executor_->SetValue(row_counter_, index, value);
}

void TUniDBWriter::Write() {
  executor_->Execute(row_counter_);
  ++row_counter_;
}

std::string TUniDBWriter::TargetText() {
  return "To Table: " + creator_.QualifiedTableName();
}

void TUniDBWriter::CommitItem() {
  TUniConnection* connection = query_->Connection();
  if (connection == nullptr || !connection->InTransaction()) return;
  // A new transaction starts at once, so the rows after the commit still run inside one.
  connection->Commit();
  connection->StartTransaction();
}

bool TUniDBWriter::AcceptsMoreRows() {
  const TUniConnection* connection = query_->Connection();
  // A writer with no connection never reports the size limit.
  return connection == nullptr || !connection->SizeLimitReached();
}

bool TUniDBWriter::LostUncommittedRows() {
  // True only while the last group commit has failed; the next stored row clears it.
  return executor_ != nullptr && executor_->GroupCommitFailed();
}

std::string TUniDBWriter::ChooseExecutor() {
  return "one_by_one";
}

std::string TAccessWriter::ChooseExecutor() {
  // SameText ignores case, so "upsert" and "UPSERT" both choose the upsert executor.
  return text::SameText(table_struct_->LoadType, "upsert") ? "simple_upsert" : "one_by_one";
}

void RegisterAccessWriterClasses() {
  RegisterClass<TAccessWriter>(DbClassName("Access", "Writer"));
}

}  // namespace vellutab
