#pragma once

#include <string>
#include <vector>

#include "accessdb/storage/database.h"

namespace vellutab::accessdb {

// Reads everything reachable in the database: every catalog row, every table definition, every
// row and value of every table (system tables included), every index entry, the properties,
// relationships and saved queries. Returns the number
// of rows read; raises vellutab::Error at the first problem. Used by the `check` command, the
// damaged-file tests and the fuzz target.
std::size_t ReadEverything(Database& database);

// One line per column of a type code this engine does not know, in every table: 'Table "T":
// column "C" has the unknown type code 0x46; its values read as raw bytes.'
std::vector<std::string> UnknownColumns(Database& database);

}  // namespace vellutab::accessdb
