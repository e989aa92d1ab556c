#pragma once

#include <string>

namespace vellutab::accessdb::testing {

// Reads every user table of the database at `path` with the engine and with mdb-reader (npm,
// installed by scripts/setup into tests/accessdb/mdb_reader) and expects the same column names
// and the same rows, value for value. Skips the test when node or mdb-reader is missing.
void ExpectAgreesWithMdbReader(const std::string& path, const std::string& password = {});

}  // namespace vellutab::accessdb::testing
