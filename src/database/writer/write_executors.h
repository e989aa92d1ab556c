#pragma once

// How a database writer puts rows into its table: one prepared statement with bound parameters
// per row, committed in groups ("one_by_one"), or an update followed by an insert when the
// update found no row ("simple_upsert"). Both bind parameters from the value binder's parameter
// rules.

#include <memory>
#include <string>
#include <vector>

#include "database/sql/value_binder.h"

namespace vellutab {

class TDBHelper;
class TSqlCreator;
class TUniParam;
class TUniQuery;

class TDBWriteExecutor {
 public:
  TDBWriteExecutor() = default;
  virtual ~TDBWriteExecutor();
  TDBWriteExecutor(const TDBWriteExecutor&) = delete;
  TDBWriteExecutor& operator=(const TDBWriteExecutor&) = delete;

  // Raises the SQL text, a line break and the database's message when the statement cannot be
  // prepared.
  virtual void Prepare() = 0;
  virtual void Finish() = 0;
  // Stores the row whose values were set; raises the statement text, a line break and the
  // database's message when it is refused.
  virtual void Execute(int row) = 0;
  virtual void SetValue(int row, int index, const std::string& value) = 0;
  virtual void SetQuery(TUniQuery* query);

  void SetCreator(TSqlCreator* creator) { creator_ = creator; }
  void SetFieldNames(const std::vector<std::string>* names) { field_names_ = names; }
  // A transaction the writer opened before the executor (to clear the table inside it) stays.
  void KeepOpenTransaction(bool keep) { keep_transaction_ = keep; }
  // Rows that reached the table.
  int RowsWritten() const { return rows_written_; }
  // True when the last row stored completed a group that could not be committed: the whole
  // group is gone.
  bool GroupCommitFailed() const { return group_commit_failed_; }

 protected:
  // The value of field `index` for `value` by the value binder's parameter rules. Raises
  // "TOneByOneExecutor.SetValue " + field name + a line break + the reason.
  const TBoundValue& BindValue(int index, const std::string& value);
  // A binder for the creator's prepared fields and the connection's Unicode setting.
  void PrepareBinder();
  const std::string& FieldName(int index) const;
  TDBHelper& Helper() { return *helper_; }

  // Rows become durable in groups of the helper's commit interval, each group one transaction;
  // a refused row leaves its group as it was. BeginGroups ends a transaction left open (unless
  // the writer keeps it), StartGroup opens one, RowDone counts a stored row and commits a full
  // group, EndGroups commits the last one (or rolls back a kept transaction no row reached).
  void BeginGroups();
  void StartGroup();
  void RowDone(int row);
  void EndGroups();

  TUniQuery* query_ = nullptr;
  int group_size_ = 1000;
  bool group_commit_failed_ = false;
  const std::vector<std::string>* field_names_ = nullptr;
  TSqlCreator* creator_ = nullptr;
  std::unique_ptr<TValueBinder> binder_;
  bool keep_transaction_ = false;
  int rows_written_ = 0;

 private:
  std::unique_ptr<TDBHelper> helper_;
};

class TOneByOneExecutor : public TDBWriteExecutor {
 public:
  void Prepare() override;
  void Finish() override;
  void Execute(int row) override;
  void SetValue(int row, int index, const std::string& value) override;

 private:
  // Rows up to this one (counted from 0) log the date values they were given when refused.
  static constexpr int kDateTracedRows = 20;

  // Notes `value` of field `index` for the refusal log when the field is a date one.
  void TraceDate(int index, const std::string& value);

  std::vector<TUniParam*> params_;
  std::string date_trace_;
};

// Updates the row with the key; inserts it when no row was updated. Every statement stands on
// its own: a refused row changes nothing else. Rows become durable in groups, as appended ones
// do. Parameters are bound exactly as the one-by-one executor binds them, so no value can change
// what a statement does.
class TSimpleUpsertExecutor : public TDBWriteExecutor {
 public:
  ~TSimpleUpsertExecutor() override;
  void Prepare() override;
  void Finish() override;
  void Execute(int row) override;
  void SetValue(int row, int index, const std::string& value) override;

 private:
  std::unique_ptr<TUniQuery> update_;
  std::unique_ptr<TUniQuery> insert_;
  std::vector<TUniParam*> update_params_;
  std::vector<TUniParam*> insert_params_;
};

// The executor of `name`: "simple_upsert" gives TSimpleUpsertExecutor, every other name
// TOneByOneExecutor.
std::unique_ptr<TDBWriteExecutor> CreateWriteExecutor(const std::string& name);

}  // namespace vellutab
