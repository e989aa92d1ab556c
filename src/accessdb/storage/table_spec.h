#pragma once

// What a new table or index is made of, as DDL states it; storage turns it into a table
// definition (table_definition.h) and catalog rows.

#include <cstdint>
#include <string>
#include <vector>

#include "accessdb/storage/column_type.h"

namespace vellutab::accessdb {

struct ColumnSpec {
  std::string name;
  ColumnType type = ColumnType::kText;
  // Text: characters (1..255, 255 when 0); Binary: bytes (1..510, 255 when 0); ignored otherwise.
  std::uint16_t length = 0;
  bool not_null = false;
  // Long (counter) or GUID (new GUID per row) numbered by the engine.
  bool auto_number = false;
  // Decimal only.
  std::uint8_t precision = 18;
  std::uint8_t scale = 0;
};

struct IndexSpec {
  std::string name;
  std::vector<std::string> columns;
  std::vector<bool> descending;  // one per column; empty means all ascending
  bool unique = false;
  bool primary_key = false;  // implies unique and NOT NULL on its columns
};

struct TableSpec {
  std::string name;
  std::vector<ColumnSpec> columns;
  std::vector<IndexSpec> indexes;
};

}  // namespace vellutab::accessdb
