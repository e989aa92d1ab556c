#pragma once

// New empty databases, made from the format's facts alone: page 0 (database_header.h), the global
// map on page 1, the four core system tables on TDEF pages 2-5 (MSysObjects, MSysACEs,
// MSysQueries, MSysRelationships) with their usage maps and index roots, and the catalog and
// permission rows an engine-made file carries (containers Tables, Databases, Relationships; the
// MSysDb object). ACE files also get the engine tables the format expects before any object is
// created: MSysComplexColumns and the MSysComplexType_* templates.

#include <string>
#include <vector>

#include "accessdb/storage/database_header.h"

namespace vellutab::accessdb {

struct NewDatabaseOptions {
  // kJet4 (.mdb) or kAce12 (.accdb, Access 2007).
  FileFormat format = FileFormat::kJet4;
  // Jet 4: stored in the header (up to 20 characters). ACE: the whole file is encrypted with it
  // as Access 2013 does (agile AES-256, SHA-512, 100000 spins), and the header then says ACE 14.
  std::string password;
};

// The format a new file named `path` gets: ".accdb" (any case) is Access 2007, anything else
// Jet 4.
FileFormat FormatForPath(const std::string& path);

// The bytes of a new empty database. Raises Error for a password the format cannot take.
std::vector<std::uint8_t> NewDatabaseImage(const NewDatabaseOptions& options);

// Writes a new empty database to `path`: under a temporary name in the same folder, synced,
// then moved into place without replacing anything. Raises Error naming the file when it exists
// already or cannot be written; nothing is left behind then.
void CreateDatabaseFile(const std::string& path, const NewDatabaseOptions& options);

}  // namespace vellutab::accessdb
