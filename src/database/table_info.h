#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vellutab {

// Ordered name=value pairs; look-ups ignore letter case and take the first entry of a name.
class TNameValueList {
 public:
  // The value of the name; empty when there is none.
  std::string Value(const std::string& name) const;
  // Replaces the first entry of the name, or appends one.
  void SetValue(const std::string& name, const std::string& value);
  bool Contains(const std::string& name) const;
  const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// One table of the database: columns with their type texts, flags and defaults, and indexes.
// Flags are texts, written "-1"/"0" and read as booleans ("True"/"False" too; missing is false).
class TTableInfo {
 public:
  TTableInfo() = default;
  TTableInfo(std::string schema, std::string table)
      : Schema(std::move(schema)), TableName(std::move(table)) {}

  bool IsNotNull(const std::string& field) const;
  bool IsPrimaryKey(const std::string& field) const;
  bool IsAutoIncrement(const std::string& field) const;
  void SetNotNull(const std::string& field, bool value);
  void SetPrimaryKey(const std::string& field, bool value);
  void SetAutoIncrement(const std::string& field, bool value);

  std::string Schema;
  std::string TableName;
  std::vector<std::string> FieldNames;
  TNameValueList FieldTypes;
  TNameValueList NotNulls;
  TNameValueList PrimaryKeys;
  TNameValueList AutoIncrements;
  TNameValueList DefaultValues;
  TNameValueList IndexColumns;  // index name = column names joined by ","
  TNameValueList IndexKinds;    // index name = "UNIQUE" or "NON_UNIQUE"
};

// One column, as the table creator works through the columns.
struct TFieldInfo {
  std::string Name;
  std::string Type;
  bool NotNull = false;
  bool PrimaryKey = false;
  bool AutoIncrement = false;
  std::string DefaultValue;
};

}  // namespace vellutab
