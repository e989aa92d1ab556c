#pragma once

// Access SQL to SQLite SQL. What changes:
//   #date# literals      -> the OLE date number (Date/Time columns are numbers in SQLite)
//   "text"               -> 'text' (Access reads double quotes as a string)
//   a & b                -> ifnull(a, '') || ifnull(b, '') (Null reads as an empty text); an
//                           operand is a literal, name, call or parenthesised expression, with
//                           arithmetic around it included ("'a' & 1 + 2" gives 'a3'); other
//                           operands are joined by || as they are
//   True / False         -> -1 / 0
//   Mod                  -> %
//   Left( Right(         -> access_left( access_right( (join keywords to SQLite)
//   SELECT TOP n ...     -> SELECT ... LIMIT n (at the end of that SELECT)
//   DISTINCTROW          -> dropped
//   :name, ?             -> ?1, ?2, ... one number per distinct name (ASCII case ignored)
// Square-bracket names, '...' strings, numbers and everything else are kept as written. LIKE
// patterns stay as written: the LIKE function registered on the connection reads Access's
// wildcards (* ? # [list]).

#include <string>
#include <string_view>
#include <vector>

namespace vellutab::accessdb::sql {

struct TranslatedSql {
  std::string sql;
  // The parameter behind ?1, ?2, ...: its name without ":", or empty for a "?" of its own.
  std::vector<std::string> parameters;
};

// Raises the catalogue's syntax error for a date literal that is no date, TOP without a number,
// TOP ... PERCENT, and what the tokenizer refuses.
TranslatedSql TranslateToSqlite(std::string_view access_sql);

}  // namespace vellutab::accessdb::sql
