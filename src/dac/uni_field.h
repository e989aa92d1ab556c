#pragma once

// TUniField: one column of an open result set (a query or metadata): its name, field type and
// size, and the value of the current row. While the dataset is being edited the setters change
// the value and mark the field modified; Post hands the new values on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "accessdb/value.h"
#include "contracts/field_type.h"

namespace vellutab {

class TUniField {
 public:
  TUniField(std::string name, TFieldType data_type, std::size_t size, std::string table_column)
      : name_(std::move(name)),
        data_type_(data_type),
        size_(size),
        table_column_(std::move(table_column)) {}

  const std::string& FieldName() const { return name_; }
  TFieldType DataType() const { return data_type_; }
  // Characters of a text column, bytes of a binary column, else 0.
  std::size_t Size() const { return size_; }
  // The table column the value comes from; empty for a computed column.
  const std::string& TableColumn() const { return table_column_; }

  bool IsNull() const { return value_.IsNull(); }
  const accessdb::Value& Value() const { return value_; }
  // Text of the value: "" for null, "True"/"False", numbers in general form with the locale's
  // decimal separator, dates as "yyyy-mm-dd hh:nn:ss" (no time at midnight), text as it is,
  // binary bytes as they are (AsHex gives them as digits), GUIDs in registry form.
  std::string AsString() const;
  // Hexadecimal digits, two per byte, of binary values; AsString otherwise.
  std::string AsHex() const;
  // Raise the catalogue's conversion error when the value is not of that kind.
  std::int64_t AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;

  // Setters for editing (and for the dataset filling the current row).
  void SetValue(const accessdb::Value& value);
  void SetAsString(std::string_view value);
  void Clear();
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

 private:
  std::string name_;
  TFieldType data_type_;
  std::size_t size_;
  std::string table_column_;
  accessdb::Value value_;
  bool modified_ = false;
};

}  // namespace vellutab
