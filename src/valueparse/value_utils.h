#pragma once

#include <string>
#include <string_view>

#include "contracts/field_type.h"
#include "platform/locale_settings.h"
#include "valueparse/date_time_parts.h"

namespace vellutab {

// Settings that read and write numbers with "." and times with ":", whatever the user's.
const LocaleSettings& InvariantLocale();

// "null" and "(null)", in exactly that letter case.
bool IsNullWord(std::string_view text);
// The empty text, "-", "--" and "N/A" in any letter case.
bool IsNullMarker(std::string_view text);

// ftDate, ftTime, ftDateTime, ftTimeStamp, ftTimeStampOffset.
bool IsDateTimeType(TFieldType type);
// ftVarBytes, ftBlob, ftGraphic, ftOraBlob.
bool IsBinaryLobType(TFieldType type);
// ftMemo, ftFmtMemo, ftOraClob, ftWideMemo.
bool IsTextLobType(TFieldType type);
bool IsLobType(TFieldType type);
// ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc, ftLargeint, ftShortint.
bool IsNumericType(TFieldType type);

// The database type text names a varchar with a size: it contains "varchar", "(" and ")".
bool IsSizedVarchar(std::string_view type_text);

// What a field of a result set holds, as far as FieldValueText needs it.
struct FieldValue {
  std::string text;         // the field's value as text
  DateTimeParts date_time;  // date and time types
  int fraction = 0;         // ftTimeStamp, ftTimeStampOffset
  int offset_hours = 0;     // ftTimeStampOffset
  int offset_minutes = 0;   // ftTimeStampOffset
};

// The field's value as text: ftDate as yyyy-mm-dd, ftTime as hh:nn:ss, ftDateTime as
// yyyy-mm-dd hh:nn:ss, ftTimeStamp as yyyy-mm-dd hh:nn:ss.<fraction>, ftTimeStampOffset the same
// followed by " hh:mm" of the offset; other types as the field's text. Separators are fixed.
std::string FieldValueText(TFieldType type, const FieldValue& value);

// yyyy-mm-dd; hh:nn:ss; yyyy-mm-dd hh:nn:ss. ":" is written as the locale time separator.
std::string DateText(const DateTimeParts& value);
std::string TimeText(const DateTimeParts& value, const LocaleSettings& locale);
std::string DateTimeText(const DateTimeParts& value, const LocaleSettings& locale);

// "hh:mm:ss" of a duration: whole hours, whole minutes of the rest, and the remaining
// milliseconds as seconds rounded to the nearest whole number (ties to even), so 59.6 seconds
// show as "60".
std::string FormatElapsed(double milliseconds);

// elapsed / (done / total) - elapsed; 0 when done or total is 0.
double RemainingTime(double done, double total, double elapsed);

// "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#" and "#ss#" (any letter case) replaced by the parts of
// `now` (four-digit year, two digits for the others). The second form uses the local time.
std::string ExpandDateMacros(std::string_view text, const DateTimeParts& now);
std::string ExpandDateMacros(std::string_view text);

// The statement parameter name of a field: line breaks go, only the text before a "/" stays, every
// other ASCII character but letters, digits and "_" becomes "_"; then "p_" in front, cut to 28
// characters, "_0" appended.
std::string SqlParamName(std::string_view field_name);

// "MsSql" -> "SQL Server", "Mysql" -> "MySQL", "Postgres" -> "PostgreSQL", "Sqlite" -> "SQLite";
// others unchanged.
std::string DbDisplayName(std::string_view db_type);
// "My", "Ora", "PG", "Sql", "Mdb" -> "Mysql", "Oracle", "Postgres", "MsSql", "Access"; others
// unchanged.
std::string DbTypeFromCode(std::string_view code);
// The normalised database type of a free text ("postgres", "sql server", "mysql", "sqlite",
// "dbf", tested in this order, any letter case); the text unchanged when none is contained.
std::string DbTypeFromText(std::string_view text);
// "U" + type + suffix + "." + "T" + type + suffix, with the type normalised by DbTypeFromText.
std::string DbClassName(std::string_view db_type, std::string_view suffix);

}  // namespace vellutab
