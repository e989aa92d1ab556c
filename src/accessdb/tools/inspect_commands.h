#pragma once

#include <ostream>
#include <string>

#include "accessdb/storage/database.h"

namespace vellutab::accessdb::tool {

// Each command prints its report for an open database; errors propagate as vellutab::Error.
// Header facts, also for files that cannot be opened (wrong password, encrypted).
void PrintInfo(const std::string& path, const OpenOptions& options, std::ostream& out);
void PrintTables(Database& database, std::ostream& out);
void PrintSchema(Database& database, const std::string& table_name, std::ostream& out);
void PrintExport(Database& database, const std::string& table_name, std::ostream& out);
void PrintQueries(Database& database, std::ostream& out);
void PrintCheck(Database& database, std::ostream& out);
void PrintIndex(Database& database, const std::string& table_name, std::ostream& out);

}  // namespace vellutab::accessdb::tool
