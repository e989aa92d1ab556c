#pragma once

#include <string>

#include "model/data_convert_model.h"

namespace vellutab {

// The schema of the destination table (empty for Access).
class TDestSchemaOptions : public TDataConvertModel {
 public:
  // "DestSchema".
  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  // "DestSchema", or the older "Schema" when that is empty.
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string_view ClassName() const override { return "TDestSchemaOptions"; }

  std::string Schema;
};

// The destination table, how rows are loaded into it, and an optional SQL file written instead.
class TDestTableOptions : public TDataConvertModel {
 public:
  // "DestTable", "LoadType" (0 Append, 1 Replace, 2 Update, 3 Upsert; an empty one is saved as
  // Replace), "UpdateKey" (only for Update and Upsert), "SaveToSqlFile", "SqlToSqlEncoding".
  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  // A missing "LoadType" reads as Append, an unknown number leaves the load type as it is;
  // "UpdateKey" is always read; "Table" stands in for an empty "DestTable".
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string_view ClassName() const override { return "TDestTableOptions"; }

  // Update and Upsert find rows by the update key.
  bool NeedsUpdateKey() const;

  std::string Schema;
  std::string DestTable;
  std::string LoadType = "Append";  // "Append", "Replace", "Update" or "Upsert"
  std::string UpdateKey;
  std::string SaveToSqlFile;
  std::string SqlToSqlEncoding;
};

}  // namespace vellutab
