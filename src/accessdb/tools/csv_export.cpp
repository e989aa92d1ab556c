/*
 * Formats Values as CSV fields and writes a whole table. ExportCsv writes the column names, then
 * scans the table and passes each column's value to CsvField. CsvField picks a format from the
 * value's kind alone and does not use the column argument. Text, binary, dates and GUIDs are
 * wrapped by Quoted, while numbers, Yes/No and Decimal are written bare.
 */
#include "accessdb/tools/csv_export.h"

#include <cinttypes>
#include <cstdio>

#include "accessdb/storage/value_decoder.h"

namespace vellutab::accessdb {

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // A quote is doubled, so a"b becomes "a""b"; commas and line breaks stay inside the quotes
    // untouched.
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string CurrencyText(std::int64_t scaled) {
  // Work on the magnitude as unsigned so INT64_MIN has a defined absolute value.
  bool negative = scaled < 0;
  // For INT64_MIN, ~x + 1 gives 2^63, which an int64 negation could not hold. For example,
  // -12345678 prints as -1234.5678.
  std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(scaled) + 1 : static_cast<std::uint64_t>(scaled);
  char text[32];
  std::snprintf(text, sizeof text, "%s%" PRIu64 ".%04" PRIu64, negative ? "-" : "",
                magnitude / 10000, magnitude % 10000);
  return text;
}

std::string DateText(double ole_date) {
  CalendarTime when;
  if (!OleDateToCalendar(ole_date, when)) return {};
  char text[32];
  // Month comes first and the year has two digits, so 2023 prints as 23. A date the conversion
  // refuses gives an empty string, which the caller still quotes.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", when.month, when.day,
                when.year % 100, when.hour, when.minute, when.second);
  return text;
}

}  // namespace

std::string CsvField([[maybe_unused]] const ColumnDefinition& column, const Value& value) {
  char text[64];
  switch (value.kind) {
    case ValueKind::kNull:
      return {};
    case ValueKind::kBoolean:
    case ValueKind::kInteger:
      // Yes/No values print as 1 or 0 from the same integer field as whole numbers.
      return std::to_string(value.integer);
    case ValueKind::kCurrency:
      return CurrencyText(value.integer);
    case ValueKind::kSingle:
      std::snprintf(text, sizeof text, "%.8g", value.real);
      return text;
    case ValueKind::kDouble:
      std::snprintf(text, sizeof text, "%.16g", value.real);
      return text;
    case ValueKind::kDateTime:
      return Quoted(DateText(value.real));
    case ValueKind::kText:
    case ValueKind::kBinary:
      return Quoted(value.bytes);
    case ValueKind::kGuid:
      return Quoted(GuidToText(value.bytes));
    case ValueKind::kDecimal:
      return DecimalToText(value.decimal);
    case ValueKind::kDateTimeExtended:
      return Quoted(ExtendedDateText(value.bytes));
  }
  // Reached only for a kind outside the enumerators handled above.
  return {};
}

void ExportCsv(const Table& table, std::ostream& out) {
  const auto& columns = table.Definition().columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out << ',';
    // Names are written as stored, without quoting.
    out << columns[i].name;
  }
  out << '\n';
  for (TableCursor cursor = table.Scan(); cursor.Next();) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) out << ',';
      out << CsvField(columns[i], cursor.Get(i));
    }
    out << '\n';
  }
}

}  // namespace vellutab::accessdb
