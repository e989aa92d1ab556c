/*
 * Opens each catalog entry whose base type is a table, scans it decoding every row through Row(),
 * and returns how many rows were read in all.
 */
#include "accessdb/read_check.h"

#include "accessdb/storage/index_reader.h"

namespace vellutab::accessdb {

std::size_t ReadEverything(Database& database) {
  std::size_t rows = 0;
  for (const auto& entry : database.Catalog()) {
    if (entry.BaseType() != static_cast<std::int16_t>(ObjectType::kTable)) continue;
    auto table = database.OpenTable(entry.name);
    for (TableCursor cursor = table->Scan(); cursor.Next();) {
      cursor.Row();
      ++rows;
    }
  }
  return rows;
}

}  // namespace vellutab::accessdb
