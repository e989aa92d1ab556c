/*
 * Converts the current row's value held by a TUniField into text, hexadecimal digits, an integer,
 * a float or a boolean, and replaces it while editing. Each conversion switches on the value's
 * kind: null gives "", 0 or false, numeric kinds read the integer or real member, and text is
 * trimmed and parsed with the process's current locale. A value that cannot convert raises
 * ConversionError with the field name, the value's text and the target type. Every setter goes
 * through SetValue, so any change marks the field modified.
 */
#include "dac/uni_field.h"

#include <cmath>
#include <optional>

#include "accessdb/connection.h"
#include "accessdb/value.h"
#include "platform/locale_settings.h"
#include "platform/number_text.h"
#include "platform/text.h"

namespace vellutab {

std::string TUniField::AsString() const {
  using accessdb::ValueKind;
  switch (value_.kind) {
    case ValueKind::kNull:
      return {};
    case ValueKind::kBoolean:
      return value_.integer != 0 ? "True" : "False";
    case ValueKind::kText:
    case ValueKind::kBinary:
    case ValueKind::kDateTimeExtended:
      return value_.bytes;
    default:
      // Every kind not listed above is formatted by the engine's ValueText using the current
      // locale.
      return accessdb::sql::ValueText(value_, CurrentLocale());
  }
}

std::string TUniField::AsHex() const {
  if (value_.kind != accessdb::ValueKind::kBinary) return AsString();
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(value_.bytes.size() * 2);
  for (unsigned char byte : value_.bytes) {
    // High half of the byte first: 0xA7 gives "A7".
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

std::int64_t TUniField::AsInteger() const {
  using accessdb::ValueKind;
  switch (value_.kind) {
    case ValueKind::kNull:
      return 0;
    case ValueKind::kBoolean:
    case ValueKind::kInteger:
      return value_.integer;
    case ValueKind::kCurrency:
      // Currency holds ten-thousandths in the integer member: 123456 is 12.3456 and gives 12;
      // 25000 is 2.5 and llround gives 3.
      return std::llround(static_cast<double>(value_.integer) / 10000);
    case ValueKind::kSingle:
    case ValueKind::kDouble:
    case ValueKind::kDateTime:
      return std::llround(value_.real);
    default:
      break;
  }
  // Text that holds a whole number is read; anything else is not an integer.
  if (value_.kind == ValueKind::kText) {
    std::optional<double> number = StrToFloat(text::Trim(value_.bytes), CurrentLocale());
    // "  42 " trims and parses to 42 and is returned; "4.5" parses but fails the whole-number test
    // and falls through to the error.
    if (number && *number == std::floor(*number)) return static_cast<std::int64_t>(*number);
  }
  // Reached for every other kind and for text that is not a whole number.
  throw accessdb::sql::ConversionError(name_, AsString(), "Integer");
}

double TUniField::AsFloat() const {
  using accessdb::ValueKind;
  switch (value_.kind) {
    case ValueKind::kNull:
      return 0;
    case ValueKind::kBoolean:
    case ValueKind::kInteger:
      return static_cast<double>(value_.integer);
    case ValueKind::kCurrency:
      // Same scaling as AsInteger but unrounded: 123456 gives 12.3456.
      return static_cast<double>(value_.integer) / 10000;
    case ValueKind::kSingle:
    case ValueKind::kDouble:
    case ValueKind::kDateTime:
      return value_.real;
    default:
      break;
  }
  if (value_.kind == ValueKind::kText) {
    // The locale decides the decimal separator the text must use.
    std::optional<double> number = StrToFloat(text::Trim(value_.bytes), CurrentLocale());
    if (number) return *number;
  }
  throw accessdb::sql::ConversionError(name_, AsString(), "Float");
}

bool TUniField::AsBoolean() const {
  using accessdb::ValueKind;
  switch (value_.kind) {
    case ValueKind::kNull:
      return false;
    case ValueKind::kBoolean:
    case ValueKind::kInteger:
    case ValueKind::kCurrency:
      return value_.integer != 0;
    case ValueKind::kSingle:
    case ValueKind::kDouble:
      return value_.real != 0;
    case ValueKind::kText: {
      std::string_view trimmed = text::Trim(value_.bytes);
      // Only these exact texts (after trimming) are accepted; "yes" or "2" raise.
      if (text::SameText(trimmed, "true") || trimmed == "-1" || trimmed == "1") return true;
      if (text::SameText(trimmed, "false") || trimmed == "0") return false;
      break;
    }
    default:
      break;
  }
  throw accessdb::sql::ConversionError(name_, AsString(), "Boolean");
}

void TUniField::SetValue(const accessdb::Value& value) {
  value_ = value;
  // Marked modified even when the new value equals the old one.
  modified_ = true;
}

void TUniField::SetAsString(std::string_view value) {
  accessdb::Value text_value;
  text_value.kind = accessdb::ValueKind::kText;
  text_value.bytes.assign(value);
  SetValue(text_value);
}

void TUniField::Clear() {
  SetValue(accessdb::Value());
}

}  // namespace vellutab
