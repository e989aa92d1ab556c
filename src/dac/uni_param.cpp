/*
 * Holds one query parameter as an engine value plus the field type the caller chose. Each setter
 * resets the value to one kind, fills the member that kind uses, and records the field type.
 * LoadFromBytes picks the decoding from the field type: wide text types are read as UTF-16LE into
 * UTF-8, the other text types are read from the ANSI code page, and anything else is kept as raw
 * bytes. AsString turns the stored value back into text.
 */
#include "dac/uni_param.h"

#include "accessdb/value.h"
#include "platform/code_page.h"
#include "platform/locale_settings.h"
#include "platform/unicode.h"

namespace vellutab {
namespace {

// These four types are the ones LoadFromBytes decodes as UTF-16LE.
bool IsWideTextType(TFieldType type) {
  return type == TFieldType::ftWideMemo || type == TFieldType::ftWideString ||
         type == TFieldType::ftFixedWideChar || type == TFieldType::ftOraClob;
}

// Every wide type also counts as text, so LoadFromBytes has to test IsWideTextType first; the
// narrow text types left over are decoded from the ANSI code page.
bool IsTextType(TFieldType type) {
  return IsWideTextType(type) || type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo ||
         type == TFieldType::ftString || type == TFieldType::ftFixedChar;
}

// Resets `value` to `kind` without giving up the capacity of its byte buffer: a prepared
// statement sets the same parameters row after row.
void Reset(accessdb::Value& value, accessdb::ValueKind kind) {
  value.kind = kind;
  // All three payload members are cleared, so nothing from the previous kind survives. For
  // example, SetAsBoolean after SetAsString leaves bytes empty.
  value.integer = 0;
  value.real = 0;
  value.bytes.clear();
}

}  // namespace

void TUniParam::Clear() {
  // Unlike SetNull, this leaves data_type_ as it was.
  Reset(value_, accessdb::ValueKind::kNull);
}

void TUniParam::SetNull(TFieldType type) {
  data_type_ = type;
  Reset(value_, accessdb::ValueKind::kNull);
}

void TUniParam::SetAsString(std::string_view value) {
  data_type_ = TFieldType::ftString;
  Reset(value_, accessdb::ValueKind::kText);
  value_.bytes.assign(value);
}

void TUniParam::SetAsWideString(std::string_view value) {
  // The bytes are stored exactly as given, with no conversion; only the recorded field type
  // differs from SetAsString.
  SetAsString(value);
  data_type_ = TFieldType::ftWideString;
}

void TUniParam::SetAsInteger(std::int64_t value) {
  data_type_ = TFieldType::ftInteger;
  Reset(value_, accessdb::ValueKind::kInteger);
  value_.integer = value;
}

void TUniParam::SetAsFloat(double value) {
  data_type_ = TFieldType::ftFloat;
  Reset(value_, accessdb::ValueKind::kDouble);
  value_.real = value;
}

void TUniParam::SetAsBoolean(bool value) {
  data_type_ = TFieldType::ftBoolean;
  Reset(value_, accessdb::ValueKind::kBoolean);
  // A boolean lives in the integer member as 1 or 0, which AsString reads back as "True" or
  // "False".
  value_.integer = value ? 1 : 0;
}

void TUniParam::SetAsBytes(std::string_view bytes) {
  data_type_ = TFieldType::ftVarBytes;
  Reset(value_, accessdb::ValueKind::kBinary);
  value_.bytes.assign(bytes);
}

void TUniParam::SetAsDateTime(double ole_date) {
  data_type_ = TFieldType::ftDateTime;
  Reset(value_, accessdb::ValueKind::kDateTime);
  value_.real = ole_date;
}

void TUniParam::SetAsLongText(std::string_view utf8, TFieldType type) {
  // Wide long texts keep one type, as the rest of the program expects.
  data_type_ = type == TFieldType::ftOraClob ? TFieldType::ftWideMemo : type;
  // This overrides any direction set through SetParamType, whereas the SetAs setters leave the
  // direction alone.
  param_type_ = TParamType::ptInput;
  Reset(value_, accessdb::ValueKind::kText);
  value_.bytes.assign(utf8);
}

void TUniParam::LoadFromBytes(std::span<const std::uint8_t> bytes, TFieldType type) {
  // Wide long texts keep one type, as the rest of the program expects.
  data_type_ = type == TFieldType::ftOraClob ? TFieldType::ftWideMemo : type;
  param_type_ = TParamType::ptInput;
  // ftOraClob is in the wide set, so it decodes as UTF-16LE, the same as the ftWideMemo it is
  // recorded as.
  if (IsWideTextType(type)) {
    Reset(value_, accessdb::ValueKind::kText);
    value_.bytes = unicode::Utf16LeToUtf8(bytes);
  } else if (IsTextType(type)) {
    // Narrow text types go through the ANSI code page, so the stored text ends up in the same
    // encoding as the wide branch produces.
    Reset(value_, accessdb::ValueKind::kText);
    value_.bytes = codepage::FromAnsi(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } else {
    Reset(value_, accessdb::ValueKind::kBinary);
    value_.bytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
}

// Views the string's characters as bytes without copying them and forwards to the span overload.
void TUniParam::LoadFromBytes(std::string_view bytes, TFieldType type) {
  LoadFromBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size()),
                type);
}

std::string TUniParam::AsString() const {
  switch (value_.kind) {
    case accessdb::ValueKind::kNull:
      return {};
    case accessdb::ValueKind::kBoolean:
      return value_.integer != 0 ? "True" : "False";
    case accessdb::ValueKind::kText:
    case accessdb::ValueKind::kBinary:
      return value_.bytes;
    default:
      // Integers, reals and dates are formatted by the engine's value-to-text routine under the
      // current locale, so decimal separators and date layout follow that locale.
      return accessdb::sql::ValueText(value_, CurrentLocale());
  }
}

}  // namespace vellutab
