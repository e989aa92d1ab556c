#pragma once

// Our parser of the Access data-definition statements:
//   CREATE TABLE name (column type [(size)] [NOT NULL | NULL] [PRIMARY KEY | UNIQUE]
//       [CONSTRAINT c PRIMARY KEY | UNIQUE] [WITH COMP[RESSION]], ...
//       [, CONSTRAINT c PRIMARY KEY (col, ...) | UNIQUE (col, ...)])
//   CREATE [UNIQUE] INDEX name ON table (col [ASC | DESC], ...) [WITH PRIMARY]
//   DROP TABLE name
//   DROP INDEX name ON table
// Names are bare, [bracketed] or "quoted". Type names (ASCII case ignored; sizes in
// parentheses where shown):
//   Text:        TEXT[(n)] VARCHAR[(n)] CHAR[(n)] CHARACTER[(n)] NVARCHAR[(n)] NCHAR[(n)]
//   STRING[(n)]
//                ALPHANUMERIC[(n)]            (n characters, 255 when not given)
//   Memo:        MEMO LONGTEXT LONGCHAR NOTE NTEXT
//   Byte:        BYTE TINYINT INTEGER1
//   Integer:     SHORT SMALLINT INTEGER2
//   Long:        LONG INT INTEGER INTEGER4
//   AutoNumber:  COUNTER[(seed, step)] AUTOINCREMENT[(seed, step)] AUTONUMBER IDENTITY
//   Single:      SINGLE REAL FLOAT4 IEEESINGLE
//   Double:      DOUBLE [PRECISION] FLOAT FLOAT8 IEEEDOUBLE NUMBER
//   Currency:    CURRENCY MONEY
//   Date/Time:   DATETIME DATE TIME TIMESTAMP "Date/Time"
//   Yes/No:      BIT YESNO LOGICAL LOGICAL1 BOOLEAN "Yes/No"
//   OLE Object:  LONGBINARY OLEOBJECT "OLE Object" GENERAL IMAGE
//   Binary:      BINARY[(n)] VARBINARY[(n)]   (n bytes, 255 when not given)
//   GUID:        GUID UNIQUEIDENTIFIER
//   Decimal:     DECIMAL[(p[, s])] NUMERIC[(p[, s])] DEC[(p[, s])]   (18, 0 when not given)
//   Large Number: BIGINT

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "accessdb/storage/table_spec.h"

namespace vellutab::accessdb::sql {

struct CreateTableStatement {
  TableSpec table;  // indexes: the primary key and unique constraints
};

struct CreateIndexStatement {
  std::string table;
  IndexSpec index;
};

struct DropTableStatement {
  std::string table;
};

struct DropIndexStatement {
  std::string table;
  std::string index;
};

using DdlStatement = std::variant<CreateTableStatement, CreateIndexStatement, DropTableStatement,
                                  DropIndexStatement>;

// True when `sql` starts with CREATE, DROP, ALTER or TRUNCATE: a statement ParseDdl handles
// (or refuses) rather than SQLite.
bool IsDdl(std::string_view sql);

// Parses one DDL statement (a trailing ";" allowed). Raises the catalogue's syntax error with the
// position of the offending token, "TRUNCATE TABLE is not supported." for TRUNCATE (Access has no
// such statement; delete the rows instead), an error naming an unknown type, duplicate column
// names (ASCII case ignored), a key naming no column, a second primary key, a text size outside
// 1..255, a binary size outside 1..510, a decimal precision outside 1..28 or a scale beyond it,
// and for what Access DDL has but this engine does not build (ALTER TABLE, DEFAULT, FOREIGN KEY,
// CHECK, IGNORE NULL / DISALLOW NULL).
DdlStatement ParseDdl(std::string_view sql);

}  // namespace vellutab::accessdb::sql
