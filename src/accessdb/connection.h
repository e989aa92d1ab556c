#pragma once

// The engine's public API: Access SQL over one open database file. `sql::Connection` opens the
// file (ConnectionOptions: password, read-only, locale) and runs statements,
// `sql::Statement` is a prepared statement with parameters, `sql::Tokenize` and `sql::SplitScript`
// read statement texts, and the message catalogue (`sql::DatabaseError`, ...) makes the errors
// every caller raises in the engine's words.

#include "accessdb/sql/connection.h"  // IWYU pragma: export
#include "accessdb/sql/lexer.h"       // IWYU pragma: export
#include "accessdb/sql/messages.h"    // IWYU pragma: export
#include "accessdb/sql/script.h"      // IWYU pragma: export
