#pragma once

// Saved queries: MSysObjects rows of type 5 name them, MSysQueries rows describe them. Each
// MSysQueries row is (ObjectId, Attribute, Order, Name1, Name2, Expression, Flag):
//   attribute  meaning
//   1          query type in Flag (1 select, 2 make-table, 3 append, 4 update, 5 delete,
//              6 crosstab, 7 data definition, 8 pass-through, 9 union); Name1 target table;
//              Expression the SQL text of DDL and pass-through queries
//   2          parameter: Name1 name, Flag data type
//   3          options in Flag: 0x01 all fields (union: UNION ALL), 0x02 DISTINCT,
//              0x08 DISTINCTROW, 0x10 TOP (count in Name1), 0x20 PERCENT
//   5          input table: Name1 table, Name2 alias, or Expression a subquery / union part
//   6          output column: Expression, Name1 alias, Name2 target column (append, update);
//              crosstab Flag 1 pivot, 2 row heading, 0 the value
//   7          join: Name1 left table, Name2 right table, Expression condition, Flag 1 inner,
//              2 left, 3 right
//   8 WHERE    9 GROUP BY (crosstab Flag 1 = pivot)    10 HAVING
//   11 ORDER BY: Expression, Name1 "D" descending

#include <string>
#include <vector>

#include "accessdb/storage/database.h"

namespace vellutab::accessdb {

struct SavedQuery {
  std::string name;
  int type = 0;     // the attribute-1 Flag
  std::string sql;  // rebuilt text, ending in ";"
};

// Every saved query of the database, in catalog order, hidden ones ("~sq_...") included. Raises
// Error when the system tables cannot be read.
std::vector<SavedQuery> ReadSavedQueries(Database& database);

}  // namespace vellutab::accessdb
