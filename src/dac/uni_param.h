#pragma once

// TUniParam: one named parameter of a query. It holds a value and the field type the caller
// gave it; the query binds the value to the engine statement at each execution, and the engine
// converts it to the column's type (a text into a date column is read as a date, and so on).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "accessdb/value.h"
#include "contracts/field_type.h"

namespace vellutab {

enum class TParamType : std::uint8_t {
  ptUnknown = 0,
  ptInput = 1,
  ptOutput = 2,
  ptInputOutput = 3
};

class TUniParam {
 public:
  explicit TUniParam(std::string name) : name_(std::move(name)) {}

  // The name without ":", as written in the statement.
  const std::string& Name() const { return name_; }
  TFieldType DataType() const { return data_type_; }
  void SetDataType(TFieldType type) { data_type_ = type; }
  TParamType ParamType() const { return param_type_; }
  void SetParamType(TParamType type) { param_type_ = type; }

  // Null, keeping the field type.
  void Clear();
  // Null of the given field type.
  void SetNull(TFieldType type);
  bool IsNull() const { return value_.IsNull(); }

  // Setters; each also sets the field type named beside it.
  void SetAsString(std::string_view value);      // ftString
  void SetAsWideString(std::string_view value);  // ftWideString
  void SetAsInteger(std::int64_t value);         // ftInteger
  void SetAsFloat(double value);                 // ftFloat
  void SetAsBoolean(bool value);                 // ftBoolean
  void SetAsBytes(std::string_view bytes);       // ftVarBytes: the bytes as they are
  // An OLE automation date (days since 1899-12-30, the time of day as the fraction), which a
  // Date/Time column stores as it is; ftDateTime.
  void SetAsDateTime(double ole_date);
  // A long text in UTF-8, taken as it is, of field type `type` (ftMemo, ftWideMemo, ftFmtMemo;
  // ftOraClob becomes ftWideMemo), marked as input.
  void SetAsLongText(std::string_view utf8, TFieldType type);
  // A long value of field type `type`, marked as input. Text types (ftMemo, ftWideMemo,
  // ftOraClob, ftFmtMemo, ftString, ftWideString...) read `bytes` as UTF-16LE when the type is
  // a wide one (ftWideMemo, ftWideString, ftFixedWideChar, ftOraClob - which becomes ftWideMemo)
  // and as text in the ANSI code page otherwise; every other type takes the bytes as binary.
  void LoadFromBytes(std::span<const std::uint8_t> bytes, TFieldType type);
  void LoadFromBytes(std::string_view bytes, TFieldType type);

  // The value as the engine receives it (UTF-8 text, integers, reals, booleans, dates, bytes).
  const accessdb::Value& Value() const { return value_; }
  // Text of the value ("" for null; booleans "True"/"False"; binary as its bytes).
  std::string AsString() const;

 private:
  std::string name_;
  TFieldType data_type_ = TFieldType::ftUnknown;
  TParamType param_type_ = TParamType::ptInput;
  accessdb::Value value_;
};

}  // namespace vellutab
