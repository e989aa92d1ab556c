#pragma once

#include <cstdint>
#include <string>

namespace vellutab::accessdb {

// What a column value holds. Several column types share a kind (Byte, Integer and Long are all
// kInteger); the column definition says which type it came from.
enum class ValueKind : std::uint8_t {
  kNull,
  kBoolean,           // integer 0/1
  kInteger,           // Byte, Integer, Long, Large Number, Complex key: integer
  kCurrency,          // integer = value * 10000
  kSingle,            // real (the float widened)
  kDouble,            // real
  kDateTime,          // real, OLE automation date
  kText,              // bytes: UTF-8
  kBinary,            // bytes: raw
  kGuid,              // bytes: the 16 stored bytes
  kDecimal,           // decimal
  kDateTimeExtended,  // bytes: the stored ASCII text
};

// A Decimal: sign, 96..128-bit magnitude, scale (digits after the point).
struct DecimalValue {
  bool negative = false;
  std::uint64_t high = 0;  // most significant 64 bits of the magnitude
  std::uint64_t low = 0;
  std::uint8_t precision = 0;
  std::uint8_t scale = 0;
  friend bool operator==(const DecimalValue&, const DecimalValue&) = default;
};

// One decoded column value. A small tagged record rather than a variant: rows are decoded in
// tight loops and the fields are plain.
struct Value {
  ValueKind kind = ValueKind::kNull;
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;
  DecimalValue decimal;

  bool IsNull() const { return kind == ValueKind::kNull; }
  friend bool operator==(const Value&, const Value&) = default;
};

// The decimal as plain text with `scale` digits after the point ("-12.50").
std::string DecimalToText(const DecimalValue& value);

// The GUID in registry form "{0A1B2C3D-...}" from its 16 stored bytes (first three groups
// little-endian).
std::string GuidToText(const std::string& stored);

// Calendar parts of an OLE automation date; the fraction is the time of day, which is positive
// even for dates before 1899-12-30. Returns false for dates outside years 1..9999.
struct CalendarTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
bool OleDateToCalendar(double ole_date, CalendarTime& out);

}  // namespace vellutab::accessdb
