/*
 * Reads every part of a database only to bring out errors, discarding everything but a row count;
 * it also lists columns whose type code is unknown. ReadEverything checks the pages first. Then,
 * table by table, it reads the properties, rows and index keys, and finally the relationships and
 * saved queries.
 */
#include "accessdb/tools/read_check.h"

#include <cstdio>

#include "accessdb/storage/index_reader.h"
#include "accessdb/storage/relationships.h"
#include "accessdb/storage/saved_queries.h"

namespace vellutab::accessdb {

std::size_t ReadEverything(Database& database) {
  // Page-level checks run before anything is parsed.
  database.Pages().CheckWholePages();
  std::size_t rows = 0;
  for (const auto& entry : database.Catalog()) {
    if (entry.BaseType() != static_cast<std::int16_t>(ObjectType::kTable)) continue;
    auto table = database.OpenTable(entry.name);
    // The properties are read only so that a damaged property block raises its error here.
    table->Properties();
    for (TableCursor cursor = table->Scan(); cursor.Next();) {
      // Row() is called so that every value is decoded; the result is dropped.
      cursor.Row();
      ++rows;
    }
    const auto& definition = table->Definition();
    for (const auto& index : definition.real_indexes) {
      WalkIndex(database.Pages(), definition, index, [&](const IndexEntry& index_entry) {
        // Returning true keeps the walk going to the last entry.
        DecodeIndexKey(definition, index, index_entry.key, database.Header().is_ace);
        return true;
      });
    }
  }
  ReadRelationships(database);
  ReadSavedQueries(database);
  return rows;
}

std::vector<std::string> UnknownColumns(Database& database) {
  std::vector<std::string> lines;
  for (const auto& entry : database.Catalog()) {
    if (entry.BaseType() != static_cast<std::int16_t>(ObjectType::kTable)) continue;
    auto table = database.OpenTable(entry.name);
    for (const auto& column : table->Definition().columns) {
      // The type is reduced to its one-byte code before the check.
      const auto code = static_cast<std::uint8_t>(column.type);
      if (IsKnownColumnType(code)) continue;
      char hex[8];
      // Code 255 prints as 0xFF, and the 8-byte buffer holds those four characters and the
      // terminator.
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(code));
      lines.push_back("Table \"" + entry.name + "\": column \"" + column.name +
                      "\" has the unknown type code " + hex + "; its values read as raw bytes.");
    }
  }
  return lines;
}

}  // namespace vellutab::accessdb
