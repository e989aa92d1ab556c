#pragma once

// The engine's public API: one column value as the engine reads and writes it (`Value`, kinds in
// `ValueKind`), and its text in the user's regional settings (`ValueText`).

#include "accessdb/sql/coercion.h"   // IWYU pragma: export
#include "accessdb/storage/value.h"  // IWYU pragma: export
