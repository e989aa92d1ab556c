#pragma once

// The engine's public API: new empty database files (`CreateDatabaseFile`, `FormatForPath`).

#include "accessdb/storage/new_database.h"  // IWYU pragma: export
