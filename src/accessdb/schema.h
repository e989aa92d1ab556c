#pragma once

// The engine's public API: what a database holds. `Database` lists the catalog and user tables
// and opens a `Table`, whose `TableDefinition` has the columns (`ColumnDefinition`, types in
// `ColumnType`, SQL type names by `sql::DeclaredType`) and indexes (logical and real); column and
// table properties are read by `DecodeProperties`/`FindProperty`, saved queries by
// `ReadSavedQueries`.

#include "accessdb/sql/coercion.h"           // IWYU pragma: export
#include "accessdb/storage/column_type.h"    // IWYU pragma: export
#include "accessdb/storage/database.h"       // IWYU pragma: export
#include "accessdb/storage/properties.h"     // IWYU pragma: export
#include "accessdb/storage/saved_queries.h"  // IWYU pragma: export
