#pragma once

#include <string>

namespace vellutab::accessdb::testing {

// Reads the database at `path` with the engine and with Debian's mdbtools (mdb-tables,
// mdb-schema, mdb-count, mdb-export, mdb-prop) and expects the same tables, column types, row
// counts, rows and properties. Skips the test when mdbtools is not installed.
void ExpectAgreesWithMdbTools(const std::string& path, const std::string& password = {});

}  // namespace vellutab::accessdb::testing
