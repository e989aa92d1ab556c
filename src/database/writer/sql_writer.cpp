/*
 * Checks update keys and writes a load as SQL text to a file. BeforeWork builds one statement
 * template and writes the Replace delete. For each row, NewRecord copies the template, SetValue
 * fills each value in through the creator, and Write appends the statement. NewRecord must
 * therefore come before a row's SetValue calls.
 */
#include "database/writer/sql_writer.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/text.h"
#include "valueparse/table_struct.h"

namespace vellutab {

void CheckUpdateKey(const std::string& load_type, const std::string& update_key,
                    const std::vector<std::string>& dest_fields) {
  // Append and Replace pass unchecked; the load type is matched without regard to case.
  if (!text::SameText(load_type, "Update") && !text::SameText(load_type, "Upsert")) return;
  const bool mapped = std::any_of(dest_fields.begin(), dest_fields.end(), [&](const auto& f) {
    // The key is trimmed and compared whole, without regard to case: " ID " matches the field
    // "id", but "id,name" matches no single field.
    return text::SameText(f, std::string(text::Trim(update_key)));
  });
  if (update_key.empty() || !mapped) {
    throw Error("Please check Update Key: " + update_key + " (the load type " + load_type +
                " needs one of the destination fields as key)");
  }
}

void TSqlWriter::SetTableStruct(TTableStruct* table_struct) {
  table_struct_ = table_struct;
  creator_.SetTableStruct(table_struct);
  // table_struct is dereferenced here, so it must not be null.
  SetFieldNames(table_struct->FieldNames());
}

void TSqlWriter::BeforeWork() {
  // This check comes before OpenFile, so a rejected Upsert writes no file.
  if (text::SameText(table_struct_->LoadType, "Upsert")) {
    throw Error(
        "Upsert is not supported with SaveToSqlFile: Access has no statement that inserts or "
        "updates a row, so an SQL file cannot do it; load into the database, or choose Append, "
        "Replace or Update.");
  }
  CheckUpdateKey(table_struct_->LoadType, table_struct_->UpdateKey, table_struct_->FieldNames());
  // The ";\r\n" ending makes each written row one statement on its own line.
  template_ = creator_.BuildSql() + ";\r\n";
  OpenFile();
  if (text::SameText(table_struct_->LoadType, "replace")) {
    WriteText("delete from " + creator_.QualifiedTableName() + ";\r\n");
  }
}

void TSqlWriter::NewRecord() {
  statement_ = template_;
}

void TSqlWriter::SetValue(int index, const std::string& value) {
  statement_ = creator_.FillValue(statement_, index, value);
}

void TSqlWriter::Write() {
  WriteText(statement_);
}

void TSqlWriter::ReadSourceSample(const SampleRows& samples) {
  creator_.ReadSourceSample(samples);
}

// After the base initialisation, the source's field types are collected by name, in field order,
// for the creator.
void TSqlWriter::InitBySourceTableStruct(TTableStruct& table_struct) {
  TFlatFileWriter::InitBySourceTableStruct(table_struct);
  std::vector<std::pair<std::string, TFieldType>> types;
  for (const std::string& name : table_struct.FieldNames()) {
    types.emplace_back(name, table_struct.FieldType(name));
  }
  creator_.InitByFieldTypes(types);
}

}  // namespace vellutab
