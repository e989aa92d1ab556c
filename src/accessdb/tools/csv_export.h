#pragma once

#include <ostream>
#include <string>

#include "accessdb/storage/table.h"

namespace vellutab::accessdb {

// Export text in the shape of Debian's `mdb-export` with its default options, so that the two
// can be compared line by line: a header line of column names, comma separators, "\n" line ends,
// nulls empty; Text, Memo, Date/Time, Binary, OLE and Replication ID values in double quotes
// with quotes doubled; Yes/No as 1/0; Single as %.8g, Double as %.16g; Currency with four
// decimals; Date/Time as "MM/DD/YY HH:MM:SS"; Replication ID as "{XXXXXXXX-...}".
std::string CsvField(const ColumnDefinition& column, const Value& value);

// The header line and every row of `table`, each line ending in "\n".
void ExportCsv(const Table& table, std::ostream& out);

}  // namespace vellutab::accessdb
