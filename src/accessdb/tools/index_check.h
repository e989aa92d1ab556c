#pragma once

#include <string>
#include <vector>

#include "accessdb/storage/database.h"

namespace vellutab::accessdb {

// Walks every index of every table and checks that it holds exactly one entry per row (rows
// whose key columns are all null left out where the index ignores nulls) with the key the row's
// values give, in order. Returns one line per problem, naming the table and the index; empty
// when every index is sound. Raises the damaged-file error when an index cannot be read.
std::vector<std::string> CheckIndexes(Database& database);

}  // namespace vellutab::accessdb
