#pragma once

// The fixed catalogue of messages the SQL layer raises. Every message starts with the marker word
// kMessageMarker and a colon, so that callers (logs, the exception report) can tell a database
// message from any other failure by looking for that one word:
//
//   kind                 text after "VellutabDB: "
//   missing file         Could not find file "<path>".
//   bad password         Not a valid password.
//   file in use          The database file "<path>" is in use by another program.
//   read-only            The database "<path>" is open read-only.
//   unknown table        Table "<name>" not found.
//   unknown column       Column "<name>" not found.
//   syntax               Syntax error at position <n> near "<text>": <detail>
//   conversion           Cannot convert "<value>" to <type> for column "<column>".
//   field too small      The field is too small for the value "<value>" (column "<column>",
//                        <n> characters at most).
//   required             Column "<column>" requires a value (null not allowed).
//   duplicate key        Table "<table>": the value <key> is already in unique index "<index>".
//                        (raised by storage, carried through with the marker)
//   overflow             Overflow: the value "<value>" is out of range for column "<column>"
//   (<type>). not supported        <statement or feature> is not supported. anything else the
//   engine's own text, prefixed
//
// Each function returns the exception; callers throw it.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace vellutab::accessdb::sql {

inline constexpr std::string_view kMessageMarker = "VellutabDB";

// `text` with the marker in front, unless it already carries it.
Error DatabaseError(std::string_view text);

Error MissingFileError(std::string_view path);
Error ReadOnlyError(std::string_view path);
Error UnknownTableError(std::string_view name);
Error UnknownColumnError(std::string_view name);
// `position` is 1-based, counted in bytes of the statement as given.
Error SyntaxError(std::size_t position, std::string_view near, std::string_view detail);
Error ConversionError(std::string_view column, std::string_view value, std::string_view type);
Error FieldTooSmallError(std::string_view column, std::string_view value, std::size_t limit);
Error RequiredError(std::string_view column);
Error OverflowError(std::string_view column, std::string_view value, std::string_view type);
Error NotSupportedError(std::string_view what);

// True when `message` carries the marker.
bool IsDatabaseMessage(std::string_view message);

}  // namespace vellutab::accessdb::sql
