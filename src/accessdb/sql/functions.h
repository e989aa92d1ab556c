#pragma once

// Access functions as SQLite functions (names ASCII case-insensitive, as SQLite compares them):
//   IIf(c, a, b)  Nz(v [, d])  Len(s)  Left(s, n)  Right(s, n)  Mid(s, start [, n])  UCase(s)
//   LCase(s)  Trim/LTrim/RTrim(s) (blanks)  InStr([start,] s, t)  Space(n)  Val(s)
//   Now()  Date()  Time()  Year(d)  Month(d)  Day(d)  Hour(d)  Minute(d)  Second(d)
//   Weekday(d)  DateSerial(y, m, d)  CDate(v)  IsNull(v)
//   CStr(v)  CLng(v)  CInt(v)  CByte(v)  CDbl(v)  CSng(v)  CCur(v)  CBool(v)  Int(v)  Fix(v)
//   Format(v [, format])  and the LIKE operator with Access's wildcards (access_like.h).
// Dates are OLE automation dates (reals); a text argument where a date is expected is read as
// the locale reads dates. Text functions count Unicode characters. Conversions that cannot be
// made raise the catalogue's errors. True is -1, as in Access.

#include "platform/locale_settings.h"

struct sqlite3;

namespace vellutab::accessdb::sql {

// Registers every function on `db`; `locale` must outlive the handle.
void RegisterAccessFunctions(sqlite3* db, const LocaleSettings& locale);

}  // namespace vellutab::accessdb::sql
