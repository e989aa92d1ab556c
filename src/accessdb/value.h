#pragma once

// The engine's public API: one column value as the engine reads and writes it (`Value`, kinds in
// `ValueKind`), its text in the user's regional settings (`ValueText`), and Access's Format of
// numbers and dates (`FormatValue`, `GeneralDateText`).

#include "accessdb/sql/access_format.h"  // IWYU pragma: export
#include "accessdb/sql/coercion.h"       // IWYU pragma: export
#include "accessdb/storage/value.h"      // IWYU pragma: export
