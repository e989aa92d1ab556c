#pragma once

#include <string>

#include "database/sql/sql_creator.h"
#include "engine/file_writers.h"

namespace vellutab {

// Writes the statements that would load the rows into an SQL file instead of the database: one
// statement with literal values per row, after a "delete from" for Replace.
class TSqlWriter : public TFlatFileWriter {
 public:
  // Takes the destination structure (not owned) and its field names.
  void SetTableStruct(TTableStruct* table_struct);

  // Opens the file, writes the delete statement for Replace and builds the statement template.
  // Update without exactly one destination field as update key raises, and so does Upsert, with a
  // message that says it is not supported (Access has no upsert statement).
  void BeforeWork() override;
  void NewRecord() override;
  void SetValue(int index, const std::string& value) override;
  void Write() override;
  bool NeedsSourceSample() override { return true; }
  void ReadSourceSample(const SampleRows& samples) override;
  void InitBySourceTableStruct(TTableStruct& table_struct) override;
  std::string_view ClassName() const override { return "TSqlWriter"; }

  TSqlCreator& Creator() { return creator_; }

 private:
  TSqlCreator creator_;
  TTableStruct* table_struct_ = nullptr;
  std::string template_;
  std::string statement_;
};

// Raises unless a load that finds rows by key (Update, Upsert) has exactly one destination field
// as its update key; otherwise such a statement would rewrite every row of the table.
void CheckUpdateKey(const std::string& load_type, const std::string& update_key,
                    const std::vector<std::string>& dest_fields);

}  // namespace vellutab
