#pragma once

// A fixed set of databases that exercise the engine's write side, for tests and for checks with
// other readers: one table per column type with nulls and extreme values, Memo and OLE values
// around every long-value size threshold, thousands of rows over many pages with updated (grown)
// and deleted rows, a table whose definition spans several pages, indexed tables (text keys of
// every awkward kind, 20,000 rows in four indexes with key changes and deletes), and a table
// created and dropped again.

#include <string>
#include <vector>

namespace vellutab::accessdb {

// Writes scenario.mdb (Jet 4) and scenario.accdb (Access 2007) into `folder`, which must exist
// and hold neither. Returns their paths. Raises Error on any failure.
std::vector<std::string> WriteScenario(const std::string& folder);

}  // namespace vellutab::accessdb
