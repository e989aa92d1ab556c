#pragma once

// The destination options of kind "Table": a table of the target Access database, how rows are
// loaded into it, an optional SQL file written instead, and the field mapping. Before a run the
// table's columns are read from the database into the structure and the writer is chosen.

#include <memory>
#include <string>

#include "database/writer/db_writer.h"
#include "database/writer/dest_table_options.h"
#include "database/writer/sql_writer.h"
#include "model/dest_options.h"
#include "valueparse/table_struct.h"

namespace vellutab {

class TTableDestOptions : public TDestOptions {
 public:
  // The structure gets the database type of the target factory and its date parser; the date
  // matcher looks at the structure's field types.
  TTableDestOptions();
  ~TTableDestOptions() override;

  // Schema options, table options, then "DestFields" with each field's database type from the
  // structure.
  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  // Schema options, table options (whose schema becomes the schema options' schema), then
  // "DestFields", or "Fields" when that is empty.
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  // Reads the destination table's columns from the database into the structure; raises the
  // database's message for a table that cannot be read.
  void Loaded() override;
  std::string Description() override;

  void CreateWriters() override;
  void FreeWriters() override;
  // The SQL-file writer when "SaveToSqlFile" is set, else the database writer.
  void PrepareWriter() override;
  // "DB: " + the target's connection title + ", Table: " + [schema "."] table.
  std::string DestDescription() override;
  std::string DestName() override;
  // Every column of the table, with "auto detect" kept for the date columns.
  void SetDefaultFieldFormats() override;
  std::string_view ClassName() const override { return "TTableDestOptions"; }

  TDestSchemaOptions SchemaOptions;
  TDestTableOptions TableOptions;
  TTableStruct Structure;

 private:
  void FillStruct();
  std::string FieldDbType(const std::string& field);

  std::unique_ptr<TUniDBWriter> db_writer_;
  std::unique_ptr<TSqlWriter> sql_writer_;
};

// Registers TTableDestOptions under "TableDestOptions", the class the session factory names.
void RegisterTableDestClasses();

}  // namespace vellutab
