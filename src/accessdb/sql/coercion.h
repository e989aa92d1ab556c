#pragma once

// Turning a value bound to a statement (or computed by one) into the value a column stores. The
// input may be of any kind: SQLite hands over integers, reals, texts and blobs; callers of the
// engine may pass typed values (dates, currency, booleans) directly.
//
//   column            accepted input
//   Text, Memo        text; numbers as their text; Text(n) refuses more than n characters
//   Yes/No            numbers (0 false, else true); "True"/"False", "Yes"/"No", "On"/"Off",
//                     "-1"/"0"/"1" in any case
//   Byte .. BigInt    whole numbers in range; reals rounded half to even; number texts
//   Currency          numbers rounded to 4 decimals, in range; number texts
//   Single, Double    numbers in range; number texts
//   Date/Time         numbers (OLE dates); texts as date_text.h reads them (ISO always, numeric
//                     dates in the locale's order)
//   Date/Time Ext.    what Date/Time takes, kept to the 100 ns; its stored text form as it is
//   Binary, OLE       blobs and texts (their bytes); Binary(n) refuses more than n bytes
//   GUID              "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" with or without braces, 16-byte
//   blobs Decimal           numbers and number texts within the column's precision, rounded to its
//   scale
// Number texts use "." or the locale's decimal separator; the locale's thousands separator may
// split their whole part into groups of three ("1.234,50" in German notation). Anything else raises
// the catalogue's conversion, overflow or field-too-small error naming the column and the value.

#include "accessdb/sql/date_text.h"
#include "accessdb/storage/table_definition.h"
#include "accessdb/storage/value.h"
#include "platform/locale_settings.h"

namespace vellutab::accessdb::sql {

struct CoercionContext {
  LocaleSettings locale;
  DateOrder date_order = DateOrder::kMonthDayYear;
};

// The type a column is declared with: VARCHAR(n), LONGCHAR, BYTE, SMALLINT, INTEGER, COUNTER,
// REAL, DOUBLE, CURRENCY, DATETIME, BIT, LONGBINARY, VARBINARY(n), GUID, DECIMAL(p,s), BIGINT.
std::string DeclaredType(const ColumnDefinition& column);

// `input` as `column` stores it; a null stays null (the caller checks required columns). Texts
// and blobs that need no conversion are moved, not copied.
Value CoerceToColumn(const ColumnDefinition& column, Value input, const CoercionContext& context);

// A value as text for messages and text columns: numbers in general form, dates as ISO text,
// blobs as hex.
std::string ValueText(const Value& value, const LocaleSettings& locale);

}  // namespace vellutab::accessdb::sql
