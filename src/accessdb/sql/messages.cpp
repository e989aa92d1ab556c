/*
 * Builds the catalogue's error values, each an Error whose text starts with the marker word. Every
 * specific message passes through DatabaseError, which adds the marker and a colon only when the
 * text does not already start with the marker, so wrapping an error's message again leaves it
 * unchanged. Names, paths and values are shown between double quotes exactly as given, without
 * escaping.
 */
#include "accessdb/sql/messages.h"

namespace vellutab::accessdb::sql {
namespace {

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

bool IsDatabaseMessage(std::string_view message) {
  return message.starts_with(kMessageMarker);
}

Error DatabaseError(std::string_view text) {
  // Only the prefix is checked: "VellutabDB: x" passes through as it is, while "x" becomes
  // "VellutabDB: x".
  if (IsDatabaseMessage(text)) return Error(std::string(text));
  return Error(std::string(kMessageMarker) + ": " + std::string(text));
}

Error MissingFileError(std::string_view path) {
  return DatabaseError("Could not find file " + Quoted(path) + ".");
}

Error ReadOnlyError(std::string_view path) {
  return DatabaseError("The database " + Quoted(path) + " is open read-only.");
}

Error UnknownTableError(std::string_view name) {
  return DatabaseError("Table " + Quoted(name) + " not found.");
}

Error UnknownColumnError(std::string_view name) {
  return DatabaseError("Column " + Quoted(name) + " not found.");
}

Error SyntaxError(std::size_t position, std::string_view near, std::string_view detail) {
  // The position is shown as given; Tokenize passes the 0-based offset plus one.
  return DatabaseError("Syntax error at position " + std::to_string(position) + " near " +
                       Quoted(near) + ": " + std::string(detail));
}

Error ConversionError(std::string_view column, std::string_view value, std::string_view type) {
  return DatabaseError("Cannot convert " + Quoted(value) + " to " + std::string(type) +
                       " for column " + Quoted(column) + ".");
}

Error FieldTooSmallError(std::string_view column, std::string_view value, std::size_t limit) {
  return DatabaseError("The field is too small for the value " + Quoted(value) + " (column " +
                       Quoted(column) + ", " + std::to_string(limit) + " characters at most).");
}

Error RequiredError(std::string_view column) {
  return DatabaseError("Column " + Quoted(column) + " requires a value (null not allowed).");
}

Error OverflowError(std::string_view column, std::string_view value, std::string_view type) {
  return DatabaseError("Overflow: the value " + Quoted(value) + " is out of range for column " +
                       Quoted(column) + " (" + std::string(type) + ").");
}

Error NotSupportedError(std::string_view what) {
  return DatabaseError(std::string(what) + " is not supported.");
}

}  // namespace vellutab::accessdb::sql
