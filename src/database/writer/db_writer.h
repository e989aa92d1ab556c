#pragma once

// The data writer that loads converted rows into a database table, in three layers: TDBWriter
// (destination structure, statements, date detection from the sample), TUniDBWriter (the query
// on the target connection, clearing for Replace, the write executor) and TAccessWriter (which
// executor Access uses).

#include <memory>
#include <string>
#include <vector>

#include "contracts/data_writer.h"
#include "database/sql/sql_creator.h"
#include "database/writer/write_executors.h"
#include "model/class_registry.h"

namespace vellutab {

class TTableStruct;
class TUniConnection;
class TUniQuery;

class TDBWriter : public TDataWriter, public TObject {
 public:
  // Keeps the destination structure (not owned) and hands it to the statement builder.
  void SetTableStruct(TTableStruct* table_struct);

  std::vector<std::string> FieldNames() override;
  bool NeedsInitBySourceTableStruct() override { return false; }
  // True when some destination field's date format is "auto detect".
  bool NeedsSourceSample() override;
  // Detects those formats from the sample columns of their fields.
  void ReadSourceSample(const SampleRows& samples) override;

  std::string_view ClassName() const override = 0;

 protected:
  TTableStruct* table_struct_ = nullptr;
  TSqlCreator creator_;
};

class TUniDBWriter : public TDBWriter {
 public:
  TUniDBWriter();
  ~TUniDBWriter() override;

  // The target connection (not owned), set once by the convert object factory.
  void SetConnection(TUniConnection* connection);

  // Checks the fields and the update key, clears the table for Replace (inside the load's
  // transaction, so that a load that cannot start or stores no row leaves the table as it was),
  // then creates and prepares the executor. Raises "FieldNames is not init." without fields and
  // the delete statement, a line break and the message when the table cannot be cleared.
  void BeforeWork() override;
  void AfterWork() override;
  void SetValue(int index, const std::string& value) override;
  void Write() override;
  // "To Table: " + the qualified table name.
  std::string TargetText() override;
  void CommitItem() override;
  bool AcceptsMoreRows() override;
  bool LostUncommittedRows() override;

 protected:
  // The executor's name for this load: "one_by_one".
  virtual std::string ChooseExecutor();
  virtual void BeforePrepare() {}
  virtual void AfterClear() {}
  virtual void AfterFinish() {}

  bool skip_ = false;

 private:
  void ClearTable();

  std::unique_ptr<TDBWriteExecutor> executor_;
  std::unique_ptr<TUniQuery> query_;
  int row_counter_ = 0;
};

class TAccessWriter : public TUniDBWriter {
 public:
  std::string_view ClassName() const override { return "TAccessWriter"; }

 protected:
  // "simple_upsert" for Upsert (any case), "one_by_one" otherwise.
  std::string ChooseExecutor() override;
};

// Registers TAccessWriter as the Access class of the role "Writer".
void RegisterAccessWriterClasses();

}  // namespace vellutab
